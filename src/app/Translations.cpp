/*
 * Loads Qt's and the program's translations for one locale and installs each only when its file
 * loaded; the two flags record which were installed, and the destructor removes both.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

Translations::Translations(const QLocale& locale) {
    m_hasQtTexts = m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                   QCoreApplication::installTranslator(&m_qt);
    m_hasOwnTexts = m_own.load(locale, QStringLiteral("brindlewick"), QStringLiteral("_"),
                               QStringLiteral(":/i18n")) &&
                    QCoreApplication::installTranslator(&m_own);
}

Translations::~Translations() {
    QCoreApplication::removeTranslator(&m_own);
    QCoreApplication::removeTranslator(&m_qt);
}
