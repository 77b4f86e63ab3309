// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// A text kept as how it is made rather than as it came out: a source of ours
// (Polish, under the context it is translated in) with the arguments that
// fill its %1 … %9, or a text that is not ours to translate (a file's name,
// the system's own message). A text that stays on screen keeps its recipe,
// so that it is made again in the language chosen since.
class TextRecipe {
public:
    TextRecipe() = default;
    // Not ours: shown as it is, in any language.
    TextRecipe(const QString& verbatim); // NOLINT(google-explicit-constructor): any text will do
    // `source` must outlive the recipe: a literal marked with QT_TRANSLATE_NOOP.
    TextRecipe(const char* context, const char* source, std::vector<TextRecipe> arguments = {});

    // The text in the language chosen now.
    QString text() const;
    bool isEmpty() const { return m_source == nullptr && m_verbatim.isEmpty(); }

    friend bool operator==(const TextRecipe& a, const TextRecipe& b);

private:
    const char* m_context = nullptr;
    const char* m_source = nullptr;
    QString m_verbatim;
    std::vector<TextRecipe> m_arguments;
};
