// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TextRecipe.h"

#include <QCoreApplication>

#include <cstring>
#include <utility>

TextRecipe::TextRecipe(const QString& verbatim)
    : m_verbatim(verbatim)
{
}

TextRecipe::TextRecipe(const char* context, const char* source, std::vector<TextRecipe> arguments)
    : m_context(context)
    , m_source(source)
    , m_arguments(std::move(arguments))
{
}

// The placeholders are filled in one pass: an argument that holds "%2" (a
// file's name may) is not filled again by the next one, as a chain of
// QString::arg would.
QString TextRecipe::text() const
{
    if (m_source == nullptr)
        return m_verbatim;
    const QString pattern = QCoreApplication::translate(m_context, m_source);
    QString made;
    made.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const int digit = pattern.at(i + 1).digitValue();
            if (digit >= 1 && static_cast<std::size_t>(digit) <= m_arguments.size()) {
                made += m_arguments[static_cast<std::size_t>(digit) - 1].text();
                ++i;
                continue;
            }
        }
        made += c;
    }
    return made;
}

bool operator==(const TextRecipe& a, const TextRecipe& b)
{
    const auto sameText = [](const char* x, const char* y) {
        return x == y || (x != nullptr && y != nullptr && std::strcmp(x, y) == 0);
    };
    return sameText(a.m_context, b.m_context) && sameText(a.m_source, b.m_source) && a.m_verbatim == b.m_verbatim
        && a.m_arguments == b.m_arguments;
}
