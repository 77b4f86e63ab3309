// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>
#include <utility>

// The filter selector. Its filter string is a list of pairs separated by
// "|": the text shown, then the mask for the file list. The first entry is
// chosen at start; choosing another runs OnChange.
class FilterComboBox : public QComboBox {
public:
    FilterComboBox(QWidget* parent, const QString& filter);

    QString Mask() const;
    // The entries' texts from another filter string of as many entries
    // (the same filter in another language); masks and choice stay.
    void retitle(const QString& filter);

    // The (text, mask) pairs of a filter string; a text without its mask gets "*".
    static QList<std::pair<QString, QString>> parse(const QString& filter);

    std::function<void()> OnChange;
};
