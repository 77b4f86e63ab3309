// SPDX-License-Identifier: GPL-3.0-or-later
// Checks a Qt Linguist translation file before it is built into the program:
//   kinetar_translation_check FILE.ts
// Every text of the program must have a finished translation whose
// placeholders (%1, %L2, %n ...) are the source's, and an English one must
// not still be Polish. Each fault is printed as "WHERE: context: "text":
// what is wrong", WHERE being the text's place in the program when the file
// names it, else its line in the file; the exit status is 1 when there is any, 2 when the file
// cannot be read.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// The placeholders a text holds, each once: QString::arg's %1 .. %99, with
// or without L, and tr()'s %n for a number.
QSet<QString> placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?([1-9][0-9]?|n)"));
    QSet<QString> found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found.insert(match.next().captured(1));
    return found;
}

QString listed(QSet<QString> placeholders)
{
    QStringList names(placeholders.begin(), placeholders.end());
    names.sort();
    for (QString& name : names)
        name.prepend(QLatin1Char('%'));
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(' '));
}

// One <message> as the file gives it.
struct Message {
    QString context;
    qint64 line = 0;
    QString location; // where the program holds it: "file:line", when the file says
    QString source;
    bool numerus = false;
    bool hasTranslation = false;
    QString translationType; // "", "unfinished", "vanished", "obsolete"
    QStringList forms; // the translation, or each numerus form
};

QStringList faultsOf(const Message& message, bool english)
{
    QStringList faults;
    if (message.translationType == QLatin1String("vanished") || message.translationType == QLatin1String("obsolete"))
        return faults; // no longer in the program
    if (!message.hasTranslation || message.translationType == QLatin1String("unfinished"))
        return { QStringLiteral("no finished translation") };
    static const QRegularExpression polishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    const QSet<QString> wanted = placeholdersOf(message.source);
    for (const QString& form : message.forms) {
        if (form.isEmpty()) {
            faults.append(QStringLiteral("an empty translation"));
            continue;
        }
        const QSet<QString> given = placeholdersOf(form);
        if (given != wanted)
            faults.append(QStringLiteral("placeholders %1 where the source has %2").arg(listed(given), listed(wanted)));
        if (english && polishLetter.match(form).hasMatch())
            faults.append(QStringLiteral("the translation \"%1\" is still Polish").arg(form));
    }
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: kinetar_translation_check FILE.ts\n");
        return 2;
    }
    const QString fileName = arguments.at(1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(fileName), qPrintable(file.errorString()));
        return 2;
    }
    QXmlStreamReader xml(&file);
    bool english = false;
    QString context;
    Message message;
    bool inMessage = false;
    int faultCount = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("TS")) {
                english = xml.attributes().value(QLatin1String("language")).startsWith(QLatin1String("en"));
            } else if (name == QLatin1String("name") && !inMessage) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                message = Message {};
                message.context = context;
                message.line = xml.lineNumber();
                message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                inMessage = true;
            } else if (inMessage && name == QLatin1String("location") && message.location.isEmpty()) {
                const QXmlStreamAttributes attributes = xml.attributes();
                message.location = attributes.value(QLatin1String("filename")).toString() + QLatin1Char(':')
                    + attributes.value(QLatin1String("line")).toString();
            } else if (inMessage && name == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (inMessage && name == QLatin1String("translation")) {
                message.hasTranslation = true;
                message.translationType = xml.attributes().value(QLatin1String("type")).toString();
                if (!message.numerus)
                    message.forms.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (inMessage && name == QLatin1String("numerusform")) {
                message.forms.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            inMessage = false;
            for (const QString& fault : faultsOf(message, english)) {
                const QString where = message.location.isEmpty()
                    ? QStringLiteral("%1:%2").arg(fileName).arg(message.line)
                    : message.location;
                std::printf("%s: %s: \"%s\": %s\n", qPrintable(where), qPrintable(message.context),
                    qPrintable(message.source), qPrintable(fault));
                ++faultCount;
            }
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "%s:%lld: %s\n", qPrintable(fileName), xml.lineNumber(), qPrintable(xml.errorString()));
        return 2;
    }
    return faultCount == 0 ? 0 : 1;
}
