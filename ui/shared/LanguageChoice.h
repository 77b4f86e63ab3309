// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QCoreApplication;
class QTranslator;

// The languages the windows speak. Polish is the program's own: its texts
// are the sources; English comes from the translation built into it.
enum class Language { Polish, English };

// Which language every window speaks, switched at once: installing or
// removing a translator sends each widget a LanguageChange, on which it sets
// its texts again. Polish brings Qt's own texts in Polish too (its dialogs,
// buttons and menus); English needs none of Qt's, which speaks it already.
class LanguageChoice {
public:
    explicit LanguageChoice(QCoreApplication& app);
    ~LanguageChoice();
    LanguageChoice(const LanguageChoice&) = delete;
    LanguageChoice& operator=(const LanguageChoice&) = delete;

    Language language() const { return m_language; }
    void choose(Language language);

    // As the settings keep it: "pl" or "en".
    static QString code(Language language);
    static std::optional<Language> fromCode(const QString& code);

    // Where the built-in English lies.
    static inline const QString EnglishFile = QStringLiteral(":/i18n/kinetar_en.qm");

private:
    QTranslator* m_qtPolish = nullptr; // null without Qt's translations installed
    QCoreApplication* m_application = nullptr; // the translators' owner
    QTranslator* m_programEnglish = nullptr; // loaded when English is first chosen
    Language m_language = Language::Polish;
    bool m_installed = false;
};
