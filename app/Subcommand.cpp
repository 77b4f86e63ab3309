// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Subcommand.h"

#include "app/BeatsCommand.h"
#include "app/CommandStreams.h"
#include "app/FileCommands.h"
#include "app/PlayCommand.h"
#include "editor/Config.h"
#include "editor/RobotProfile.h"
#include "editor/ServoGuard.h"
#include "link/ListedPorts.h"
#include "model/FirmwareHeader.h"
#include "model/RunError.h"
#include "model/SettingsFiles.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>

namespace Subcommand {
namespace {

// Used for the usage line, the hint that refuse() prints and the name that run() gives the
// streams, so all three name the program alike.
const QString ProgramName = QStringLiteral("kinetar");

// What a subcommand's command line held, once it was read without fault.
struct Parsed {
    // A reference to the local parser in run(), so a Parsed must not outlive that call. The run
    // functions ask it for options by name, and each name must be one the same definition's
    // options function added.
    QCommandLineParser& parser;
    QString file; // the one positional argument, where the subcommand takes one
};

// One row of the subcommand table. run() below finds the row by name, lets options fill the
// parser, checks the arguments against takesFile and only then calls run. A subcommand reports a
// wrong command line by filling usageError; when that stays empty, its return value becomes the
// exit status.
struct Definition {
    const char* name;
    // Empty for a subcommand without arguments; usageLine() then leaves out the space as well.
    const char* usage; // after "kinetar <name> "
    const char* description;
    // True asks for exactly one positional argument that is not empty, false for none at all;
    // run() refuses anything else before the subcommand starts.
    bool takesFile;
    // Adds the options to the parser.
    std::function<void(QCommandLineParser&)> options;
    // Runs with what was read: the exit status, or a usage error's reason.
    std::function<int(const Parsed&, const CommandStreams&, QString& usageError)> run;
};

// The value name does more than fill the help text: an option with an empty one is a plain switch
// to Qt and takes no value. Switches such as --loop are therefore built without this helper.
QCommandLineOption valueOption(const QStringList& names, const char* description, const char* valueName)
{
    return QCommandLineOption(names, QString::fromUtf8(description), QString::fromUtf8(valueName));
}

// Gives nothing for an empty text, for trailing characters such as "50%", for fractions and for
// numbers beyond the range of int. Negative numbers pass, so each caller checks its own range.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The format is settled first because the check of --name depends on it. Each refusal leaves its
// reason in usageError for run() to print, and nothing is exported until all options have passed.
int runExport(const Parsed& parsed, const CommandStreams& streams, QString& usageError)
{
    FileCommands::ExportRequest request;
    request.file = parsed.file;
    if (!parsed.parser.isSet(QStringLiteral("format"))) {
        usageError = QStringLiteral("--format is missing");
        return UsageError;
    }
    const QString format = parsed.parser.value(QStringLiteral("format"));
    const std::optional<SequenceExport::Format> known = SequenceExport::formatOfCommandName(format);
    if (!known) {
        // The last name is taken off so that it can follow "or": names a, b and c read "a, b or
        // c". takeLast() needs a list that is not empty.
        QStringList names = SequenceExport::commandNames();
        const QString last = names.takeLast();
        // One arg() call with three texts fills the places in a single pass, so a "%1" typed as
        // the format is shown as typed and not filled in.
        usageError
            = QStringLiteral("--format must be %1 or %2, not '%3'").arg(names.join(QStringLiteral(", ")), last, format);
        return UsageError;
    }
    request.format = *known;
    if (parsed.parser.isSet(QStringLiteral("name"))) {
        const QString name = parsed.parser.value(QStringLiteral("name"));
        if (!FirmwareHeader::isIdentifier(name)) {
            usageError = QStringLiteral("--name must be a C identifier (letters, digits and _, "
                                        "not starting with a digit), not '%1'")
                             .arg(name);
            return UsageError;
        }
        // A name given with another format is refused, not silently ignored.
        if (request.format != SequenceExport::Format::FirmwareHeader) {
            usageError = QStringLiteral("--name names a header's identifiers; it goes with --format header");
            return UsageError;
        }
        // toLatin1() cannot keep characters outside Latin-1, so the name is converted only after
        // isIdentifier() has accepted it.
        request.headerName = name.toLatin1();
    }
    if (parsed.parser.isSet(QStringLiteral("output")))
        request.output = parsed.parser.value(QStringLiteral("output"));
    // Without -o the request keeps its default output, which the help gives as "-". This catches
    // an empty name given on purpose or by an unset shell variable, as in -o "".
    if (request.output.isEmpty()) {
        usageError = QStringLiteral("the output file name is empty");
        return UsageError;
    }
    return FileCommands::exportSequence(request, streams);
}

// Unlike export, this has no default output. value() is empty both for an option left out and for
// one given as "", so isSet() is what tells the two messages apart.
int runImport(const Parsed& parsed, const CommandStreams& streams, QString& usageError)
{
    const QString output = parsed.parser.value(QStringLiteral("output"));
    if (!parsed.parser.isSet(QStringLiteral("output"))) {
        usageError = QStringLiteral("-o is missing: the .seq file to write");
        return UsageError;
    }
    if (output.isEmpty()) {
        usageError = QStringLiteral("the output file name is empty");
        return UsageError;
    }
    return FileCommands::importSteps(parsed.file, output, streams);
}

// maxChange stays empty unless --max-change is given, and check() receives it that way. With the
// option given, the settings are not opened at all.
int runCheck(const Parsed& parsed, const CommandStreams& streams, QString& usageError)
{
    std::optional<int> maxChange;
    if (parsed.parser.isSet(QStringLiteral("max-change"))) {
        const QString text = parsed.parser.value(QStringLiteral("max-change"));
        maxChange = wholeNumber(text);
        // The test for an empty value must come first, as the other two read it. "abc", "0" and
        // "-3" are all refused here.
        if (!maxChange || *maxChange < 1 || *maxChange > ServoLimits::LargestChange) {
            // The typed text goes in last, so a "%1" inside it cannot be mistaken for a place
            // still to fill.
            usageError = QStringLiteral("--max-change must be a whole number from 1 to %1, not '%2'")
                             .arg(ServoLimits::LargestChange)
                             .arg(text);
            return UsageError;
        }
    }
    // The guard's largest change from the settings the window program keeps,
    // read under the same rules as there. Only the commands that read them
    // make them (a private folder and a writer), so that the others start at once.
    std::optional<SettingsFiles> settings;
    // The optional is declared outside this block so that the settings object lives until check()
    // has returned.
    if (!maxChange) {
        settings.emplace(Config::configFolder(), SettingsFiles::programFiles());
        Config::instance().takeOverOldSettings(Config::configFolder());
    }
    return FileCommands::check(parsed.file, maxChange, streams);
}

// Every option is checked before the settings are opened, so a wrong command line is refused
// without touching them or the port.
int runPlay(const Parsed& parsed, const CommandStreams& streams, QString& usageError)
{
    PlayCommand::Request request;
    request.file = parsed.file;
    request.port = parsed.parser.value(QStringLiteral("port"));
    if (!parsed.parser.isSet(QStringLiteral("port")) || request.port.isEmpty()) {
        usageError = QStringLiteral("--port is missing: the robot's serial device");
        return UsageError;
    }
    if (parsed.parser.isSet(QStringLiteral("from"))) {
        const QString text = parsed.parser.value(QStringLiteral("from"));
        const std::optional<int> from = wholeNumber(text);
        // Both ends are allowed. Without --from the request holds no step, which differs from 0:
        // that plays from the move after step 0.
        if (!from || *from < 0 || *from > LastStepIndex) {
            usageError
                = QStringLiteral("--from must be a step number from 0 to %1, not '%2'").arg(LastStepIndex).arg(text);
            return UsageError;
        }
        request.from = *from;
    }
    request.loop = parsed.parser.isSet(QStringLiteral("loop"));
    if (parsed.parser.isSet(QStringLiteral("speed"))) {
        const QString text = parsed.parser.value(QStringLiteral("speed"));
        const std::optional<int> speed = wholeNumber(text);
        // The speed stretches the time each tick is held, 50 ms x 100 / speed: 50 ms at 100, 200
        // ms at 25 and 500 ms at 10.
        if (!speed || !PlayCommand::isSpeed(*speed)) {
            usageError = QStringLiteral("--speed must be 100, 50, 25 or 10, not '%1'").arg(text);
            return UsageError;
        }
        request.speed = *speed;
    }
    // The robot gets nothing beyond the end stops of the profile the window
    // program keeps in use; one that went bad leaves the whole range, as there.
    const SettingsFiles settings(Config::configFolder(), SettingsFiles::programFiles());
    // Done before the profile is looked up below, so that get() sees the settings as they are
    // after the take-over.
    Config::instance().takeOverOldSettings(Config::configFolder());
    // An empty entry means no profile is kept; the request then holds its default end stops, which
    // leave every pose as it is.
    if (const QString kept = Config::instance().get(Config::ProfileFile); !kept.isEmpty()) {
        try {
            // If reading throws, the assignment never happens and the default end stops remain;
            // the reason is told and playing goes on. The largest change is passed only because
            // limits() asks for one, as the playback does not use it.
            request.endStops = RobotProfile::read(kept).limits(ServoLimits().maxChange);
        } catch (const RunError& refusal) {
            streams.tell(QString::fromUtf8(refusal.what()));
        }
    }
    return PlayCommand::play(request, streams);
}

// The ports the Robot menu lists, with what the system knows of each.
int runPorts(const Parsed&, const CommandStreams& streams, QString&)
{
    // The list is gathered whole before anything is printed, so an empty text afterwards means
    // that no port was listed.
    QString text;
    // The ports chosen before, from the same settings (see runCheck).
    const SettingsFiles settings(Config::configFolder(), SettingsFiles::programFiles());
    for (const ListedPort& port : ListedPorts(Config::instance().rememberedPorts().recent())) {
        switch (port.kind) {
        case ListedPort::Kind::Com:
            // With path A and device B, COM number 3 reads "COM3: A -> B"; when both are the same
            // it reads "COM3: A".
            text += QStringLiteral("COM%1: %2")
                        .arg(port.comNumber)
                        .arg(port.device == port.path ? port.path : port.path + QStringLiteral(" -> ") + port.device);
            break;
        case ListedPort::Kind::System:
            // The line grows from what is known: the device, then " - " and a description if there
            // is one, then each link after a space.
            text += port.info.device;
            if (const QString known = port.description(QStringLiteral("serial")); !known.isEmpty())
                text += QStringLiteral(" - ") + known;
            for (const QString& link : port.info.links)
                text += QLatin1Char(' ') + link;
            break;
        case ListedPort::Kind::Chosen:
            text += port.path
                + (port.present ? QStringLiteral(" (chosen before)")
                                : QStringLiteral(" (chosen before, not there now)"));
            break;
        }
        text += QLatin1Char('\n');
    }
    if (text.isEmpty())
        streams.tell(QStringLiteral("no serial ports"));
    // Reached with an empty text too: having no ports is told as a message but is not a failure.
    streams.print(text);
    return streams.finish(EXIT_SUCCESS);
}

// Built on the first call and kept until the program ends, so the pointers find() hands out stay
// valid. A new subcommand needs a row here, a larger array size and its name in SubcommandNames; a
// size larger than the rows would leave an empty row.
const std::array<Definition, 7>& definitions()
{
    static const std::array<Definition, 7> all { {
        { "export", "--format steps|trajectory|header FILE.seq [-o OUT] [--name IDENT]",
            "Writes the sequence as \"Eksportuj...\" does: the steps table (CSV), the run the\n"
            "robot gets, tick by tick (CSV), or a C header for the robot's firmware. The\n"
            "header's names come from the file's name (taniec.seq: TANIEC_SEQ_H,\n"
            "taniec_positions, taniec_step_times, TANIEC_STEP_COUNT) or from --name.\n"
            "A file is replaced only once all of it is written.",
            true,
            [](QCommandLineParser& parser) {
                parser.addOption(valueOption({ QStringLiteral("format") },
                    "What to write: steps, trajectory or header.", "steps|trajectory|header"));
                // Both names belong to one option, so runExport() finds a value given with -o when
                // it asks for "output".
                parser.addOption(valueOption({ QStringLiteral("o"), QStringLiteral("output") },
                    "The file to write; - (the default) for standard output.", "OUT"));
                parser.addOption(valueOption({ QStringLiteral("name") },
                    "The name the header's identifiers are made from, a C identifier.", "IDENT"));
            },
            runExport },
        { "import", "FILE.csv -o OUT.seq",
            "Reads a steps table (CSV) as \"Importuj...\" does and writes it as a sequence\n"
            "file. A table the importer refuses writes nothing.",
            true,
            [](QCommandLineParser& parser) {
                parser.addOption(valueOption({ QStringLiteral("o"), QStringLiteral("output") },
                    "The sequence file to write; - for standard output.", "OUT.seq"));
            },
            runImport },
        { "info", "FILE.seq",
            "Tells the number of steps, LastStep, the ticks and the length of the run that\n"
            "\"START\" plays (as the sequence view counts them) and the moves that fail\n"
            "with an error, with their tick and step.",
            true, [](QCommandLineParser&) {},
            [](const Parsed& parsed, const CommandStreams& streams, QString&) {
                // info has no options that could be wrong, so it never sets usageError and its
                // status goes straight to the caller.
                return FileCommands::info(parsed.file, streams);
            } },
        { "check", "FILE.seq [--max-change N]",
            "Tells, one line each, what would surprise the robot: step times that stop the\n"
            "playback with an error, positions beyond 0-511, values that wrap, and moves\n"
            "whose change per tick exceeds the servo guard's largest change (from the\n"
            "settings, or --max-change). Exit status 1 when there is any, 0 when none.",
            true,
            [](QCommandLineParser& parser) {
                parser.addOption(valueOption(
                    { QStringLiteral("max-change") }, "The largest change of a position per tick (1-511).", "N"));
            },
            runCheck },
        { "play", "FILE.seq --port DEVICE [--from STEP] [--loop] [--speed 100|50|25|10]",
            "Plays the sequence to the robot on DEVICE as \"START\" and \"start\" do, from\n"
            "the move after STEP as the rehearsal does, answering each of the robot's\n"
            "requests at once. Progress goes to standard error when it is a terminal.\n"
            "Ctrl+C stops at once; the robot keeps the last pose. A robot that sends no\n"
            "request for 2 s is reported, with exit status 1.",
            true,
            [](QCommandLineParser& parser) {
                parser.addOption(valueOption({ QStringLiteral("port") }, "The robot's serial device.", "DEVICE"));
                parser.addOption(
                    valueOption({ QStringLiteral("from") }, "Play from the move after this step.", "STEP"));
                // A switch without a value name, so in "--loop FILE.seq" the file stays a
                // positional argument.
                parser.addOption(QCommandLineOption(
                    { QStringLiteral("loop") }, QStringLiteral("Play again and again, until stopped.")));
                parser.addOption(valueOption({ QStringLiteral("speed") },
                    "The speed in per cent: each tick is held 50 ms x 100 / speed.", "100|50|25|10"));
            },
            runPlay },
        { "ports", "",
            "Lists the serial ports the Robot menu would list, one a line, with what the\n"
            "system knows of each.",
            false, [](QCommandLineParser&) {}, runPorts },
        { "beats", "SONG",
            "Finds the beats of a song (WAV, FLAC, Ogg Vorbis or MP3) and fits a steady\n"
            "grid to them. The first line holds the tempo in BPM (one decimal) and the\n"
            "first beat's time in seconds (three decimals); then each beat's time follows,\n"
            "one a line. Exit status 1 when the song cannot be decoded.",
            true, [](QCommandLineParser&) {},
            [](const Parsed& parsed, const CommandStreams& streams, QString&) {
                return BeatsCommand::run(parsed.file, BeatsCommand::modulePath(), streams);
            } },
    } };
    return all;
}

// The match is exact, including case. nullptr means no such subcommand, and both callers test for
// it.
const Definition* find(const QString& name)
{
    for (const Definition& definition : definitions()) {
        if (name == QLatin1String(definition.name))
            return &definition;
    }
    return nullptr;
}

QString usageLine(const Definition& definition)
{
    QString line = QStringLiteral("Usage: %1 %2").arg(ProgramName, QLatin1String(definition.name));
    if (*definition.usage != '\0')
        line += QLatin1Char(' ') + QString::fromUtf8(definition.usage);
    return line;
}

// Tells the reason first, then the usage line and the hint about --help. The text is converted to
// the local encoding and written to the error stream directly, then flushed so that it is out
// before the program ends.
int refuse(const Definition& definition, const QString& reason, const CommandStreams& streams)
{
    const QString command = QStringLiteral("%1 %2").arg(ProgramName, QLatin1String(definition.name));
    streams.tell(reason);
    const QByteArray rest = QStringLiteral("%1\nTry '%2 --help' for more information.\n")
                                .arg(usageLine(definition), command)
                                .toLocal8Bit();
    std::fwrite(rest.constData(), 1, static_cast<std::size_t>(rest.size()), streams.err);
    std::fflush(streams.err);
    return UsageError;
}

} // namespace

bool isSubcommand(const QString& firstArgument)
{
    return find(firstArgument) != nullptr;
}

// An unknown or absent name returns UsageError without a message, so callers that want one ask
// isSubcommand() first. Otherwise the order is parse, help, number of files, empty file name, then
// the subcommand itself; the first check that fails ends the run.
int run(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    const Definition* const definition = arguments.size() > 1 ? find(arguments.at(1)) : nullptr;
    if (definition == nullptr)
        return UsageError;
    const CommandStreams streams { out, err,
        QStringLiteral("%1 %2").arg(ProgramName, QLatin1String(definition->name)) };

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(definition->description));
    // A help option of our own, because parse() only records options and does not print help and
    // exit by itself. It takes -h and --help in every subcommand, so no definition may use those
    // names.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    parser.addOption(help);
    definition->options(parser);
    if (definition->takesFile)
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to read."));

    // The subcommand's name stands where the parser expects the program's.
    if (!parser.parse(arguments.mid(1)))
        return refuse(*definition, parser.errorText(), streams);
    // Tested before the files are counted, so that "kinetar info --help" works without a file. An
    // unknown option beside it is still refused above.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Replaces everything before the first line break, which is Qt's own usage line, with the
        // one from the table. The break itself stays.
        text.replace(0, text.indexOf(QLatin1Char('\n')), usageLine(*definition));
        streams.print(text);
        std::fflush(out);
        return EXIT_SUCCESS;
    }
    const QStringList files = parser.positionalArguments();
    const qsizetype wanted = definition->takesFile ? 1 : 0;
    if (files.size() != wanted) {
        // The counts differ, so with none wanted there is at least one file and front() is valid.
        if (wanted == 0)
            return refuse(*definition, QStringLiteral("it takes no file; '%1' was given").arg(files.front()), streams);
        if (files.isEmpty())
            return refuse(*definition, QStringLiteral("the file to read is missing"), streams);
        // Only two or more files come this far.
        return refuse(*definition, QStringLiteral("it reads one file; %1 were given").arg(files.size()), streams);
    }
    // value(0) gives an empty string when the list is empty, as it is for ports, where at(0) would
    // be out of range.
    const Parsed parsed { parser, files.value(0) };
    // An argument of "" counts as one file above, so it needs its own check.
    if (definition->takesFile && parsed.file.isEmpty())
        return refuse(*definition, QStringLiteral("the file name is empty"), streams);
    QString usageError;
    const int status = definition->run(parsed, streams, usageError);
    // The message decides, not the number: a subcommand that fills usageError ends with UsageError
    // whatever it returned, and one that leaves it empty keeps its own status.
    if (!usageError.isEmpty())
        return refuse(*definition, usageError, streams);
    return status;
}

} // namespace Subcommand
