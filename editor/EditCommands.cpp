// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditCommands.h"

#include "model/SequenceFile.h"
#include "model/ShowableText.h"

namespace {

// A file name goes into a menu item's caption: characters that cannot be
// shown (a line break would cut the caption short) become replacement marks.
QString printable(const QString& text)
{
    // Judged as whole code points, because a character beyond U+FFFF takes two QChars and neither
    // half could be judged alone.
    QList<uint> points = text.toUcs4();
    for (uint& point : points) {
        if (!isShowable(static_cast<char32_t>(point)))
            point = QChar::ReplacementCharacter;
    }
    // The cast only changes the element type, as both are 32 bits wide; the length is passed
    // because the list has no terminating zero.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

} // namespace

DodajCommand::DodajCommand(SequenceEditor& editor)
    : EditCommand(editor, QStringLiteral("dodaj"))
{
}

// perform() attaches the journal only while this runs, so every change has to be made before it
// returns.
void DodajCommand::run()
{
    editor().Button2Click();
}

ZapetlCommand::ZapetlCommand(SequenceEditor& editor)
    : EditCommand(editor, QStringLiteral("zapętl"))
{
}

void ZapetlCommand::run()
{
    editor().Button1Click();
}

ResetCommand::ResetCommand(SequenceEditor& editor)
    : EditCommand(editor, QStringLiteral("reset"))
{
}

void ResetCommand::run()
{
    editor().button3Click();
}

NowyCommand::NowyCommand(SequenceEditor& editor)
    : EditCommand(editor, QStringLiteral("Nowy"))
{
}

void NowyCommand::run()
{
    editor().nowy1Click();
}

// Only the caption gets the cleaned name; m_fileName keeps the name as given, so run() opens the
// file that was chosen.
LoadCommand::LoadCommand(SequenceEditor& editor, const QString& fileName)
    : EditCommand(editor, QStringLiteral("wczytanie ") + printable(SequenceFile::displayName(fileName)))
    , m_fileName(fileName)
{
}

void LoadCommand::run()
{
    editor().LoadFile(m_fileName);
}

ImportCommand::ImportCommand(SequenceEditor& editor, const QString& fileName)
    : EditCommand(editor, QStringLiteral("import ") + printable(SequenceFile::displayName(fileName)))
    , m_fileName(fileName)
{
}

void ImportCommand::run()
{
    // An exception from here still leaves perform() with the changes made so far noted for undo.
    editor().ImportFile(m_fileName);
}

// The caption shows the index unshifted: 5 gives "przejście do kroku 5".
GoToStepCommand::GoToStepCommand(SequenceEditor& editor, int index)
    : EditCommand(editor, QStringLiteral("przejście do kroku %1").arg(index))
    , m_index(index)
{
}

void GoToStepCommand::run()
{
    editor().goToStep(m_index);
}
