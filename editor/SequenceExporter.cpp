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
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
    // Whatever the worker posted to this object is dropped with it.
}

TextRecipe SequenceExporter::progressText(const QString& shownName, int percent)
{
    if (percent < 0)
        return { "SequenceExporter", QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1…"), { shownName } };
    return { "SequenceExporter", QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1: %2%"),
        { shownName, QString::number(percent) } };
}

void SequenceExporter::start(const SequenceExport::Target& target)
{
    if (m_running)
        throw RunError(TextRecipe("SequenceExporter",
            QT_TRANSLATE_NOOP("SequenceExporter", "Eksport do pliku %1 jeszcze trwa"), { m_shownName })
                           .text()
                           .toStdString());
    if (m_worker.joinable())
        m_worker.join(); // ended already; its last report has come
    m_stop = false;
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
    // The reports come back through the event loop, to this object's thread.
    m_worker = std::thread([this, source = std::move(source), target] {
        QString failure;
        bool cancelled = false;
        int shownPercent = -1;
        const auto progress = [this, &shownPercent](std::int64_t written, std::int64_t total) {
            const int percent = total > 0 ? static_cast<int>(written * 100 / total) : 100;
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            QMetaObject::invokeMethod(
                this, [this, percent] { showProgress(percent); }, Qt::QueuedConnection);
        };
        try {
            SequenceExport::write(source, target, progress, [this] { return m_stop.load(); });
        } catch (const SequenceExport::Cancelled&) {
            cancelled = true;
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            this, [this, failure, cancelled] { finish(failure, cancelled); }, Qt::QueuedConnection);
    });
}

void SequenceExporter::showProgress(int percent)
{
    if (m_running)
        m_editor.status().setPassing(StatusSource::Export, progressText(m_shownName, percent));
}

void SequenceExporter::finish(const QString& failure, bool cancelled)
{
    m_worker.join(); // this report was its last act
    m_running = false;
    const bool written = failure.isEmpty() && !cancelled;
    if (written)
        m_editor.status().set(StatusSource::Export, TextRecipe("SequenceExporter", ExportedSource, { m_shownName }));
    else
        m_editor.status().clear(StatusSource::Export);
    emit runningChanged(false);
    emit finished(written);
    if (!failure.isEmpty())
        ErrorSink::report(failure);
}
