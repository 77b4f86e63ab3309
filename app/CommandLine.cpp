// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/Version.h"
#include "model/NativeName.h"

#include <QCommandLineParser>

#include <cstring>

namespace {

// Reads the arguments once, in the constructor, and leaves either the files to start with or a
// text and an exit code, which answer() then hands out. The static helpers need no parsed line:
// argumentsOf() prepares the constructor's list from argv, while the two about Qt's options scan
// the arguments themselves and stop at "--".
const QString ProgramName = QStringLiteral("kinetar");

const QString Description = QStringLiteral("Edit and play motion sequences for an eight-servo robot.\n"
                                           "\n"
                                           "The robot is looked for on COM1 (/dev/ttyUSB0, or the device named in\n"
                                           "KINETAR_COM1) and then on COM2 (/dev/ttyUSB1, or KINETAR_COM2).\n"
                                           "\n"
                                           "Without a window: kinetar export, import, info, check, play, ports\n"
                                           "and beats (kinetar COMMAND --help tells more of each).");

void print(std::FILE* stream, const QString& text)
{
    // With no text the stream is not even flushed, so answer() can pass both texts without looking
    // which one is set.
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine::CommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Show the program's version."));
    const QCommandLineOption profile(QStringLiteral("profile"),
        QStringLiteral("Use the robot profile in FILE.ini (names, end stops) in this run."),
        QStringLiteral("FILE.ini"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(profile);
    parser.addPositionalArgument(
        QStringLiteral("FILE.seq"), QStringLiteral("A sequence file to open at start."), QStringLiteral("[FILE.seq]"));

    // parse() only reports what it found; process() would print and exit by itself, and needs an
    // application object. A failed parse is looked at before --help, so an unknown option beside
    // --help is still refused.
    const bool parsed = parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (!parsed) {
        refuse(parser.errorText());
    } else if (parser.isSet(help)) {
        // The parser's usage line names the program as it was started (or
        // not at all without an application object); ours is always the same.
        m_standardOutput = parser.helpText();
        // Replaces up to the first line end but not the line end itself, so the rest of the help
        // text follows unchanged.
        m_standardOutput.replace(0, m_standardOutput.indexOf(QLatin1Char('\n')),
            QStringLiteral("Usage: %1 [options] [FILE.seq]").arg(ProgramName));
        m_exitCode = 0;
    } else if (parser.isSet(version)) {
        m_standardOutput = QStringLiteral("%1 %2\n").arg(ProgramName, QLatin1String(KinetarVersion));
        m_exitCode = 0;
    } else if (parser.isSet(profile) && parser.value(profile).isEmpty()) {
        // Reached by "--profile=", where the option is set but its value is empty.
        refuse(QStringLiteral("The profile's file name is empty."));
    } else if (files.size() > 1) {
        refuse(QStringLiteral("Only one sequence file can be opened; %1 were given.").arg(files.size()));
    } else if (files.size() == 1 && files.front().isEmpty()) {
        refuse(QStringLiteral("The file name is empty."));
    } else if (files.size() == 1) {
        m_sequenceFile = files.front();
    }
    // After a refusal, --help or --version neither file is set: a line gives an exit code or
    // files, not both.
    if (!m_exitCode && parser.isSet(profile))
        m_profileFile = parser.value(profile);
}

void CommandLine::refuse(const QString& reason)
{
    // Both values go into one arg() call, so a "%1" inside the reason, say from a file name, is
    // not replaced in turn.
    m_standardError = QStringLiteral("%1: %2\nUsage: %1 [options] [FILE.seq]\nTry '%1 --help' for more information.\n")
                          .arg(ProgramName, reason);
    m_exitCode = UsageError;
}

QStringList CommandLine::argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(NativeName::decode(QByteArray(argv[i])));
    return arguments;
}

bool CommandLine::mayHoldQtOptions(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            return false;
        // "-platform" passes; "-h", "-v" and a lone "-" are too short, and "--profile" has a
        // second dash.
        if (argument.size() > 2 && argument.startsWith(QLatin1Char('-')) && argument.at(1) != QLatin1Char('-'))
            return true;
    }
    return false;
}

int CommandLine::qtArgumentCount(int argc, char* argv[])
{
    // For "kinetar -platform offscreen -- -x.seq" this gives 3, which leaves out "--" and the name
    // after it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}

int CommandLine::answer(std::FILE* out, std::FILE* err) const
{
    print(out, m_standardOutput);
    print(err, m_standardError);
    // A line that starts the program has no exit code and no texts, so this prints nothing and
    // returns 0.
    return m_exitCode.value_or(0);
}
