// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QWidget;

// The sequence chart's step numbers and axis labels, laid out once in the
// chart's font and kept for the next paints: a repaint after every edit
// would otherwise shape each of them again.
class ShapedTexts {
public:
    // Laid out in `owner`'s font as it is at the time.
    explicit ShapedTexts(const QWidget& owner);

    // A text laid out, kept for the next paints. The texts are step numbers
    // and axis labels: a few thousand at most, unless a long zoom through
    // the run keeps making new time labels.
    const QStaticText& shaped(const QString& text);
    // The font changed: everything is laid out again when next asked for.
    void clear() { m_texts.clear(); }
    QFont font() const;

    static constexpr qsizetype MostKept = 4096;

private:
    const QWidget& m_owner;
    QHash<QString, QStaticText> m_texts;
};
