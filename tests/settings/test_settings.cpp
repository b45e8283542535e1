#include "TestSupport.h"

#include "FakeDialogs.h"
#include "platform/RuntimeError.h"
#include "settings/OptionsPanel.h"
#include "settings/Settings.h"

#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { clearSettings(); }

    void storeLivesInMarrowfenConf() {
        const QString expected = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                     .filePath(QStringLiteral("Marrowfen.conf"));
        QCOMPARE(Settings::fileName(), expected);
        Settings::write(Settings::Keys::IconSize, QStringLiteral("5"));
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[Brindlewick]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Icon%20Size=5")), qPrintable(text));
    }

    void missingKeysReadAsTheirDefaults() {
        QCOMPARE(Settings::read(Settings::Keys::IconSize), QStringLiteral("2"));
        QCOMPARE(Settings::read(Settings::Keys::Text2), QStringLiteral("32"));
        QCOMPARE(Settings::read(Settings::Keys::Option8), QStringLiteral("1"));
        QCOMPARE(Settings::read(Settings::Keys::Option9), QStringLiteral("0"));
        QCOMPARE(Settings::read(Settings::Keys::Extension), QStringLiteral("jpg"));
        QCOMPARE(Settings::read(Settings::Keys::Snapshot, QStringLiteral("False")),
                 QStringLiteral("False"));
        QVERIFY(!Settings::contains(Settings::Keys::Text1));
    }

    void emptyTextIsStoredNotTheDefault() {
        Settings::write(Settings::Keys::Text2, QString());
        QCOMPARE(Settings::read(Settings::Keys::Text2), QString());
        Settings::write(Settings::Keys::Text1, QStringLiteral("/tmp/a, b \"c\"/ä/"));
        QCOMPARE(Settings::read(Settings::Keys::Text1), QStringLiteral("/tmp/a, b \"c\"/ä/"));
    }

    void toInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("plain") << "5" << 5 << 0;
        QTest::newRow("blanks") << "  7 " << 7 << 0;
        QTest::newRow("half to even down") << "2.5" << 2 << 0;
        QTest::newRow("half to even up") << "3.5" << 4 << 0;
        QTest::newRow("negative") << "-32768" << -32768 << 0;
        QTest::newRow("largest") << "32767" << 32767 << 0;
        QTest::newRow("too large") << "32768" << 0 << ErrorNumber::Overflow;
        QTest::newRow("empty") << "" << 0 << ErrorNumber::TypeMismatch;
        QTest::newRow("word") << "big" << 0 << ErrorNumber::TypeMismatch;
    }
    void toInteger() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, error);
        try {
            QCOMPARE(Settings::toInteger(text), value);
            QCOMPARE(error, 0);
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), error);
        }
    }

    void toBoolean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("fails");
        QTest::newRow("True") << "True" << true << false;
        QTest::newRow("false lower") << "false" << false << false;
        QTest::newRow("TRUE upper") << "TRUE" << true << false;
        QTest::newRow("one") << "1" << true << false;
        QTest::newRow("zero") << "0" << false << false;
        QTest::newRow("minus one") << "-1" << true << false;
        QTest::newRow("yes") << "yes" << false << true;
        QTest::newRow("empty") << "" << false << true;
    }
    void toBoolean() {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QFETCH(bool, fails);
        try {
            QCOMPARE(Settings::toBoolean(text), value);
            QVERIFY(!fails);
        } catch (const RuntimeError& e) {
            QVERIFY(fails);
            QCOMPARE(e.number(), int(ErrorNumber::TypeMismatch));
        }
    }

    void optionHandlersStoreAndEnable() {
        QWidget text2;
        OptionsPanel::sizeOptionClicked(6, &text2);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("6"));
        QVERIFY(!text2.isEnabled());
        OptionsPanel::sizeOptionClicked(7, &text2);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("7"));
        QVERIFY(text2.isEnabled());

        QWidget frame3;
        OptionsPanel::saveOptionClicked(false, true, &frame3);
        QCOMPARE(storedSetting(QStringLiteral("Option8")), QStringLiteral("False"));
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("True"));
        QVERIFY(!frame3.isEnabled());
        OptionsPanel::saveOptionClicked(true, false, &frame3);
        QCOMPARE(storedSetting(QStringLiteral("Option8")), QStringLiteral("True"));
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("False"));
        QVERIFY(frame3.isEnabled());
    }

    void browse_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("lastFolderDot");
        QTest::newRow("root") << "/" << "/" << "/";
        QTest::newRow("folder") << "/srv/icons" << "/srv/icons/" << "/srv/icons";
        QTest::newRow("cancel") << "" << "typed" << "/earlier";
    }
    void browse() {
        QFETCH(QString, chosen);
        QFETCH(QString, text1);
        QFETCH(QString, lastFolderDot);
        Settings::write(Settings::Keys::LastFolderDot, QStringLiteral("/earlier"));
        FakeDialogs dialogs;
        dialogs.browseResults << chosen;
        QLineEdit box(QStringLiteral("typed"));
        OptionsPanel::browseOutputFolder(dialogs, nullptr, &box);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Please select folder:"));
        QCOMPARE(dialogs.shown.first().preselect, QStringLiteral("/earlier"));
        QCOMPARE(box.text(), text1);
        QCOMPARE(storedSetting(QStringLiteral("LastFolderDot")), lastFolderDot);
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
