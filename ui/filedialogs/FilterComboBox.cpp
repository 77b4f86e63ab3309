// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/FilterComboBox.h"

#include "ui/shared/ErrorBoundary.h"

// Splits a filter string into texts and masks, keeps each mask as its item's data and reads it
// back from the current item.
FilterComboBox::FilterComboBox(QWidget* parent, const QString& filter)
    : QComboBox(parent)
{
    for (const auto& [text, mask] : parse(filter))
        addItem(text, mask);
    // Connected once the entries are in, so the first one becoming current reports nothing.
    ErrorBoundary::connectGuarded(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void FilterComboBox::retitle(const QString& filter)
{
    const QList<std::pair<QString, QString>> entries = parse(filter);
    // Surplus entries on either side are ignored.
    for (int i = 0; i < count() && i < entries.size(); ++i)
        setItemText(i, entries[i].first);
}

QString FilterComboBox::Mask() const
{
    return currentData().toString();
}

QList<std::pair<QString, QString>> FilterComboBox::parse(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<std::pair<QString, QString>> entries;
    // "a|*.x|b" gives (a, *.x) and (b, *); an empty string still gives one entry, with an empty
    // text.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        entries.append({ parts[i], i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*") });
    return entries;
}
