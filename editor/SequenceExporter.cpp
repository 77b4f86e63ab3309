// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceExporter.h"

#include "editor/SequenceEditor.h"
#include "editor/SequenceRun.h"
#include "editor/StatusLine.h"
#include "model/ErrorSink.h"
#include "model/SequenceFile.h"
#include "model/TextRecipe.h"

#include <exception>
#include <utility>

// Runs one export at a time on a worker thread and keeps the status line in step with it. start()
// copies what the export needs out of the editor and hands that copy to the worker; progress and
// the result come back through the event loop to showProgress() and finish(). m_running spans the
// time from start() to finish(), and progress handled outside it is ignored.
SequenceExport::Source SequenceExport::sourceOf(const SequenceEditor& editor)
{
    return { editor.table(), editor.text(EditorText::ProgramName), {}, {} };
}

SequenceExporter::SequenceExporter(SequenceEditor& editor, SequenceRun* run, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
    , m_run(run)
{
}

SequenceExporter::~SequenceExporter()
{
    // The export is told to stop and waited for; whatever it posted to this
    // object is dropped.
    m_export.cancel();
    // The worker's function holds this object's pointer, so no member may go before the wait is
    // over. The worker sees the cancel when write() next asks its stop function.
    m_export.wait();
}

TextRecipe SequenceExporter::progressText(const QString& shownName, int percent)
{
    // A negative share means that nothing is known yet; 0 already gives the text with "0%".
    if (percent < 0)
        return { "SequenceExporter", QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1…"), { shownName } };
    return { "SequenceExporter", QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1: %2%"),
        { shownName, QString::number(percent) } };
}

void SequenceExporter::start(const SequenceExport::Target& target)
{
    // Checked before anything changes, so a refused start leaves the running export's name and
    // status as they are.
    if (m_running)
        throw RunError(TextRecipe("SequenceExporter",
            QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1 jeszcze trwa"), { m_shownName })
                           .text()
                           .toStdString());
    m_running = true;
    m_shownName = SequenceFile::displayName(target.fileName);
    m_editor.status().setPassing(StatusSource::Export, progressText(m_shownName));
    emit runningChanged(true);

    // The run is read here, on the window's thread, where it is kept; the
    // worker plays the copy's ticks up to its count.
    SequenceExport::Source source = SequenceExport::sourceOf(m_editor);
    source.channelNames = m_channelNames;
    if (m_run)
        source.runTicks = m_run->trajectory().tickCount();
    // Its reports come back through the event loop, to this object's thread,
    // where alone they touch it.
    m_export = BackgroundTask::start(
        "kinetar-export", this,
        [this](const BackgroundTask::Caller& caller, const SequenceExport::Source& copy,
            const SequenceExport::Target& file) {
            int shownPercent = -1;
            const auto progress = [this, &caller, &shownPercent](std::int64_t written, std::int64_t total) {
                // 4,200 of 10,000 ticks give 42. An empty run counts as complete, which also
                // avoids dividing by zero.
                const int percent = total > 0 ? static_cast<int>(written * 100 / total) : 100;
                // Only a new whole percent is posted, so a long run does not fill the event loop
                // with reports that would show the same text.
                if (percent == shownPercent)
                    return;
                shownPercent = percent;
                caller.post([this, percent] { showProgress(percent); });
            };
            SequenceExport::write(copy, file, progress, [&caller] { return caller.cancelled(); });
        },
        [this](BackgroundTask::Result<void> written) { finish(std::move(written)); }, std::move(source), target);
}

void SequenceExporter::showProgress(int percent)
{
    // A report handled after finish() would put progress back over the final status.
    if (m_running)
        m_editor.status().setPassing(StatusSource::Export, progressText(m_shownName, percent));
}

void SequenceExporter::finish(BackgroundTask::Result<void> written)
{
    m_export.release(); // this report was its last act
    QString failure;
    bool cancelled = false;
    try {
        // get() rethrows here what the worker threw. Cancelled is caught ahead of std::exception,
        // so that a requested stop is not reported as an error.
        written.get();
    } catch (const SequenceExport::Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // Cleared before the signals go out, so a slot connected to them may call start() again. The
    // failure text is local and is still reported afterwards.
    m_running = false;
    const bool done = failure.isEmpty() && !cancelled;
    if (done)
        m_editor.status().set(StatusSource::Export, TextRecipe("SequenceExporter", ExportedSource, { m_shownName }));
    else
        m_editor.status().clear(StatusSource::Export);
    emit runningChanged(false);
    emit finished(done);
    if (!failure.isEmpty())
        ErrorSink::report(failure);
}
