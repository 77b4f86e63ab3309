// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Names kept in the order a list shows them, with room for more: the file
// dialogs' lists grow by the parts of a folder as they are read, and every
// part merges into the names already there, so the list in hand is in order
// at every moment and, once the folder is read, holds what one sort of all
// its names gives. Copies share the names until one of them changes.
class SortedNames {
public:
    // The directory list sorts by the names' characters; the file list
    // ignores case, and names that differ only in case keep a fixed order.
    enum class Order { ByName, IgnoringCase };

    explicit SortedNames(Order order = Order::ByName)
        : m_order(order)
    {
    }

    Order order() const { return m_order; }
    const QStringList& names() const { return m_names; }
    qsizetype size() const { return m_names.size(); }

    // Adds more names (in any order) in their places.
    void add(QStringList more);

    // Where name is, or where it would go.
    qsizetype rowOf(const QString& name) const;

    // The count longest of the names (all of them when there are no more),
    // longest first. A list sizes its rows by them: measuring every name of
    // a huge folder is not worth it. Among names of equal length the choice
    // depends only on the names given, in their order.
    static QStringList longest(QStringList names, qsizetype count);

    // Lets go of names, on a thread of its own when they are many: freeing a
    // folder of 50,000 names and their keys takes some 15 ms, which a list
    // leaving that folder must not spend on the thread that answers the
    // robot. Copies held elsewhere stay as they are.
    static void release(SortedNames names);

private:
    QString keyOf(const QString& name) const;

    Order m_order;
    QStringList m_names;
    // Each name's sort key, folded once (for ByName the name itself, shared).
    QStringList m_keys;
};
