// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/LanguageChoice.h"

#include "ui/shared/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Keeps at most one of two translators installed, Qt's Polish or the program's English. The
// constructor loads the Polish one and installs it through choose(), which on each later change
// removes the other language's translator before installing its own. Both are children of the
// application, so the destructor uninstalls them without deleting them.
LanguageChoice::LanguageChoice(QCoreApplication& app)
{
    // Both are files mapped into memory: a fraction of a millisecond.
    m_qtPolish = new QTranslator(&app);
    if (!m_qtPolish->load(
            QLatin1String(QtTranslation::PolishFile), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete m_qtPolish;
        m_qtPolish = nullptr;
    }
    m_application = &app;
    choose(Language::Polish);
}

LanguageChoice::~LanguageChoice()
{
    for (QTranslator* translator : { m_qtPolish, m_programEnglish })
        if (translator)
            QCoreApplication::removeTranslator(translator);
}

void LanguageChoice::choose(Language language)
{
    // m_language starts as Polish, so without m_installed the constructor's own call would return
    // here and install nothing.
    if (m_installed && language == m_language)
        return;
    m_installed = true;
    m_language = language;
    if (language == Language::English && !m_programEnglish) {
        // Loaded when first chosen: a start in Polish never reads it.
        m_programEnglish = new QTranslator(m_application);
        // After a failed load English still counts as chosen, with no translator installed; the
        // load is tried again only after a switch to Polish and back.
        if (!m_programEnglish->load(EnglishFile)) {
            delete m_programEnglish;
            m_programEnglish = nullptr;
        }
    }
    QTranslator* wanted = language == Language::Polish ? m_qtPolish : m_programEnglish;
    QTranslator* unwanted = language == Language::Polish ? m_programEnglish : m_qtPolish;
    if (unwanted)
        QCoreApplication::removeTranslator(unwanted);
    if (wanted)
        QCoreApplication::installTranslator(wanted);
}

QString LanguageChoice::code(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("pl");
}

std::optional<Language> LanguageChoice::fromCode(const QString& code)
{
    // The match is exact: "PL" or an empty code gives nullopt.
    if (code == QLatin1String("pl"))
        return Language::Polish;
    if (code == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}
