#pragma once

#include <QLocale>
#include <QTranslator>

// The program's texts in the user's language: Qt's own (the standard buttons, the file dialog)
// from the translations installed with Qt, and the program's own, built into it. Installed
// while this object lives; a language without a translation keeps the English texts.
class Translations {
public:
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    bool hasQtTexts() const { return m_hasQtTexts; }
    bool hasOwnTexts() const { return m_hasOwnTexts; }

private:
    QTranslator m_qt;
    QTranslator m_own;
    bool m_hasQtTexts = false;
    bool m_hasOwnTexts = false;
};
