/*
 * Checks that a Translations object, while it exists, switches the panel, the menu, Qt's standard
 * buttons and the run messages to the default locale's language, and that English or an
 * untranslated language keeps the designed English texts. Each test sets the default locale first
 * and builds the Translations before any widget, so widgets built afterwards take the translated
 * texts, and cleanup restores the system locale. One test renders every captioned control to find
 * clipped captions, and one reruns this program as a child with a German session environment.
 */
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/RunReportText.h"
#include "app/Translations.h"
#include "convert/ConversionEngine.h"
#include "platform/Environment.h"
#include "platform/ShellFolders.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {
// How wide the dark ink of a control's caption is, drawn on white without its children.
int captionInkWidth(QWidget* control) {
    // Renders only the control's own painting onto a white canvas: empty render flags leave out
    // its children and its window background.
    QImage picture(control->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    control->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    // left starts past the last column and right before the first, so with no dark pixel the
    // result is right - left + 1 = -width, never positive; ink from x=10 to x=59 gives 50.
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)).lightness() < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return right - left + 1;
}

QString buttonText(QMessageBox& box, QMessageBox::StandardButton which) {
    // Removes the & that marks a keyboard shortcut, so "&Ja" compares as "Ja".
    return box.button(which)->text().remove(QLatin1Char('&'));
}
} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;

    // Builds a fresh panel on each call so its captions come from whatever translations are
    // installed at that moment.
    QString startButtonText() {
        MainPanel form(m_dialogs, testEnv());
        return form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->text();
    }

private slots:
    // Gives each panel built here the same desktop folder, whatever machine runs the test.
    void initTestCase() {
        testEnv().desktopFolder = [] { return QStringLiteral("/home/tester/Desktop"); };
    }
    // Resets the default locale after each test so the next one starts from the system's locale.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // German: the program's own texts and Qt's standard buttons.
    void germanComesOutGerman() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Constructed before the panel and window, which take their texts when they are built.
        const Translations translations;
        QVERIFY(translations.hasOwnTexts());
        QVERIFY(translations.hasQtTexts());
        QCOMPARE(startButtonText(), QStringLiteral("Konvertierung starten"));
        MainWindow window(m_dialogs, testEnv());
        // The menu title keeps its shortcut marker, so the translated title is compared with its
        // &.
        QCOMPARE(window.menuBar()->actions().first()->text(), QStringLiteral("&Datei"));

        // Built after the Translations so its standard buttons read the installed Qt texts.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Brindlewick"), QString(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(buttonText(box, QMessageBox::Yes), QStringLiteral("Ja"));
        QCOMPARE(buttonText(box, QMessageBox::No), QStringLiteral("Nein"));
        QCOMPARE(buttonText(box, QMessageBox::Cancel), QStringLiteral("Abbrechen"));
    }

    // The count of failed or converted pictures decides the German verb.
    void germanCountsAgreeWithTheirVerb_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text");
        QTest::newRow("one failed")
            << 1 << false << "1 von 3 Dateien konnte nicht konvertiert werden.";
        QTest::newRow("two failed")
            << 2 << false << "2 von 3 Dateien konnten nicht konvertiert werden.";
        QTest::newRow("one converted before a stop")
            << 2 << true << "Angehalten: 1 von 3 Dateien wurde konvertiert.";
        QTest::newRow("two converted before a stop")
            << 1 << true << "Angehalten: 2 von 3 Dateien wurden konvertiert.";
    }
    void germanCountsAgreeWithTheirVerb() {
        QFETCH(int, failed);
        QFETCH(bool, stopped);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Translations translations;
        RunReport report;
        report.total = report.pictures = 3;
        // Row "one converted before a stop" passes failed = 2, so converted = 3 - 2 = 1 and the
        // stopped text must use the singular verb "wurde".
        report.converted = 3 - failed;
        report.stopped = stopped;
        QCOMPARE(reportText(report), text);
    }

    // Why a typed size cannot be used reads German as a whole, the allowed forms too.
    void germanRefusesAnUnusableSizeInGerman() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Translations translations;
        QCOMPARE(unusableSizeText(QStringLiteral("999")),
                 QStringLiteral("Die Icon-Größe „999“ ist nicht verwendbar. Eine Größe ist eine "
                                "ganze Zahl von 1 bis 256 oder eine Breite und eine Höhe wie "
                                "64x48, jede von 1 bis 256."));
    }

    // The designed English texts are the source texts: English needs no translation at all,
    // and a language without one keeps them.
    void otherLanguagesKeepTheDesignedTexts_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Icelandic") << QLocale(QLocale::Icelandic, QLocale::Iceland);
    }
    void otherLanguagesKeepTheDesignedTexts() {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const Translations translations;
        // hasOwnTexts is false for both English and Icelandic, yet the button still reads the
        // designed English caption.
        QVERIFY(!translations.hasOwnTexts());
        QCOMPARE(startButtonText(), QStringLiteral("Start Converting"));
    }

    // Taken away again, the translations leave the English texts behind.
    void translationsLastAsLongAsTheirOwner() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        { const Translations translations; }
        QCOMPARE(startButtonText(), QStringLiteral("Start Converting"));
    }

    // Every control keeps its designed size, so a translated caption must fit in it.
    void captionsFitTheirControls_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English, as designed") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void captionsFitTheirControls() {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const Translations translations;
        MainPanel form(m_dialogs, testEnv());
        int checked = 0;
        // Checks every child that is a button or a group box with a non-empty caption; all other
        // widgets are skipped.
        for (QWidget* w : form.findChildren<QWidget*>()) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            auto* group = qobject_cast<QGroupBox*>(w);
            const QString caption = button ? button->text() : group ? group->title() : QString();
            if (caption.isEmpty())
                continue;
            ++checked;
            // A caption that is cut shows less of itself than it does with room to spare.
            const int shown = captionInkWidth(w);
            const QRect designed = w->geometry();
            // Widening by 500 pixels at the same height gives the caption room to draw whole; the
            // designed geometry is put back right after.
            w->resize(designed.width() + 500, designed.height());
            const int whole = captionInkWidth(w);
            w->setGeometry(designed);
            // whole > 0 requires the caption to leave some ink; shown may be one pixel narrower
            // before the caption counts as cut, so a whole of 80 passes with 79 and fails with 78.
            QVERIFY2(whole > 0 && shown >= whole - 1,
                     qPrintable(QStringLiteral("%1 \"%2\" shows %3 of its %4 pixels")
                                    .arg(w->objectName(), caption)
                                    .arg(shown)
                                    .arg(whole)));
        }
        // Counting the checked captions makes the test fail if a captioned control disappears or
        // appears without being checked here.
        QCOMPARE(checked, 17); // every caption of the design
    }

    // The language comes from the desktop session: this program again, with LANGUAGE=de.
    void theSessionLanguageChooses() {
        // In the child run LANGUAGE is de and the default locale is left alone, so the
        // Translations must follow the session and give the German caption.
        if (qEnvironmentVariable("LANGUAGE") == QLatin1String("de")) {
            const Translations translations; // the system's language
            QCOMPARE(startButtonText(), QStringLiteral("Konvertierung starten"));
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        // LC_ALL and LC_MESSAGES are removed because either would take precedence over LANG for
        // the message language.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test program with only this test function named, so the child takes the
        // branch above.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("theSessionLanguageChooses")});
        // Gives the child up to 60 seconds; a child still running then fails the test.
        QVERIFY(child.waitForFinished(60000));
        // Merged channels put the child's whole test output into the failure message when it
        // crashes or exits nonzero.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
