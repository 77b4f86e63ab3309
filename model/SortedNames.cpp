// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SortedNames.h"

#include "model/BackgroundTask.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

// Fewer names are let go of where they are: a thread costs more than they do.
constexpr qsizetype ReleasedElsewhereFrom = 4096;

struct Keyed {
    QString key;
    QString name;
};

// By key, then by the name itself; names of one directory differ, so two
// entries never tie and every way of sorting them gives the same order.
bool before(const QString& keyA, const QString& nameA, const QString& keyB, const QString& nameB)
{
    const int order = QString::compare(keyA, keyB);
    return order != 0 ? order < 0 : nameA < nameB;
}

} // namespace

QString SortedNames::keyOf(const QString& name) const
{
    return m_order == Order::IgnoringCase ? name.toCaseFolded() : name;
}

void SortedNames::add(QStringList more)
{
    if (more.isEmpty())
        return;
    std::vector<Keyed> added;
    added.reserve(std::size_t(more.size()));
    for (QString& name : more) {
        QString key = keyOf(name);
        added.push_back({ std::move(key), std::move(name) });
    }
    std::sort(added.begin(), added.end(),
        [](const Keyed& a, const Keyed& b) { return before(a.key, a.name, b.key, b.name); });

    // One pass through both: what is held may be shared with a list on
    // screen, so the merge builds new lists rather than inserting.
    QStringList names;
    QStringList keys;
    names.reserve(m_names.size() + more.size());
    keys.reserve(m_names.size() + more.size());
    qsizetype held = 0;
    for (Keyed& next : added) {
        while (held < m_names.size() && before(m_keys[held], m_names[held], next.key, next.name)) {
            names.append(m_names[held]);
            keys.append(m_keys[held]);
            ++held;
        }
        names.append(std::move(next.name));
        keys.append(std::move(next.key));
    }
    for (; held < m_names.size(); ++held) {
        names.append(m_names[held]);
        keys.append(m_keys[held]);
    }
    m_names = std::move(names);
    m_keys = std::move(keys);
}

qsizetype SortedNames::rowOf(const QString& name) const
{
    const QString key = keyOf(name);
    qsizetype low = 0;
    qsizetype high = m_names.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (before(m_keys[middle], m_names[middle], key, name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

QStringList SortedNames::longest(QStringList names, qsizetype count)
{
    const auto longer = [](const QString& a, const QString& b) { return a.size() > b.size(); };
    if (names.size() > count) {
        std::nth_element(names.begin(), names.begin() + count, names.end(), longer);
        names.resize(count);
    }
    std::stable_sort(names.begin(), names.end(), longer);
    return names;
}

void SortedNames::release(SortedNames names)
{
    if (names.size() < ReleasedElsewhereFrom)
        return;
    // Whatever the thread was given is destroyed on that thread, as it ends;
    // with no thread to be had, here.
    try {
        BackgroundTask::startWithoutResult(
            "kinetar-free", [](const SortedNames&) {}, std::move(names))
            .release();
    } catch (const std::system_error&) {
    }
}
