#include "AsNobody.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "platform/PathBytes.h"
#include "platform/RuntimeError.h"
#include "settings/Settings.h"
#include "settings/StoredChoices.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QByteArray storeFileBytes() {
    QFile file(Settings::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the store at another folder while it lives, and back at the test's own folder after,
// also when the test fails.
class StoreFolder {
public:
    explicit StoreFolder(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~StoreFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
};
} // namespace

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

    // A fresh start converts with these: 24 pixels, into the desktop folder, JPEG files, one
    // size, the picture's shape, every core. Stored files from every earlier version rely on
    // them, so they are written out here rather than read from the key table. Reading writes
    // nothing.
    void missingKeysReadAsAFreshStartsValues() {
        using namespace Settings;
        const QByteArray before = storeFileBytes();
        QCOMPARE(get(Keys::IconSize), 2);
        QCOMPARE(get(Keys::TypedSize), QStringLiteral("32"));
        QCOMPARE(read(Keys::OutputFolder, QStringLiteral("/desk/")), QStringLiteral("/desk/"));
        QCOMPARE(get(Keys::SaveToFolder), true);
        QCOMPARE(get(Keys::SaveBeside), false);
        QCOMPARE(get(Keys::Extension), QStringLiteral("jpg"));
        for (const auto* key :
             {&Keys::LastOutputFolder, &Keys::LastFolder, &Keys::LastFilesFolder, &Keys::Snapshot})
            QCOMPARE(get(*key), QString());
        for (const auto* key : {&Keys::SeveralSizes, &Keys::SquareIcons, &Keys::OneAtATime})
            QCOMPARE(get(*key), false);
        QCOMPARE(storeFileBytes(), before);
    }

    // Each typed value is stored as the same text as before, under the same key.
    void typedValuesKeepTheirStoredText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Icon Size") << "Icon Size"
                                   << "7";
        QTest::newRow("Text2") << "Text2"
                               << "48x48";
        QTest::newRow("Text1") << "Text1"
                               << "/srv/icons/";
        QTest::newRow("Option8") << "Option8"
                                 << "False";
        QTest::newRow("Option9") << "Option9"
                                 << "True";
        QTest::newRow("LastFolderDot") << "LastFolderDot"
                                       << "/srv";
        QTest::newRow("LastFolder") << "LastFolder"
                                    << "/home/ann/Pictures";
        QTest::newRow("Extension") << "Extension"
                                   << "png";
        QTest::newRow("Several Sizes") << "Several Sizes"
                                       << "True";
        QTest::newRow("Square Icons") << "Square Icons"
                                      << "True";
        QTest::newRow("One At A Time") << "One At A Time"
                                       << "True";
    }
    void typedValuesKeepTheirStoredText() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        using namespace Settings;
        const QHash<QString, std::function<void()>> setters{
            {"Icon Size", [] { set(Keys::IconSize, 7); }},
            {"Text2", [] { set(Keys::TypedSize, QStringLiteral("48x48")); }},
            {"Text1", [] { set(Keys::OutputFolder, QStringLiteral("/srv/icons/")); }},
            {"Option8", [] { set(Keys::SaveToFolder, false); }},
            {"Option9", [] { set(Keys::SaveBeside, true); }},
            {"LastFolderDot", [] { set(Keys::LastOutputFolder, QStringLiteral("/srv")); }},
            {"LastFolder", [] { set(Keys::LastFolder, QStringLiteral("/home/ann/Pictures")); }},
            {"Extension", [] { set(Keys::Extension, QStringLiteral("png")); }},
            {"Several Sizes", [] { set(Keys::SeveralSizes, true); }},
            {"Square Icons", [] { set(Keys::SquareIcons, true); }},
            {"One At A Time", [] { set(Keys::OneAtATime, true); }},
        };
        setters.value(key)();
        QCOMPARE(storedSetting(key), text);
        const QByteArray line = key.toUtf8().replace(' ', "%20") + '=' + text.toUtf8() + '\n';
        QVERIFY2(storeFileBytes().contains(line), storeFileBytes().constData());
    }

    // A folder whose name is not UTF-8 comes back from the store as the same bytes; any other
    // text is stored as it stands.
    void foldersRoundTripThroughTheFile_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("storedLine");
        QTest::newRow("UTF-8") << QByteArray("/home/ann/caf\xc3\xa9 x/")
                               << QByteArray("Text1=/home/ann/caf\xc3\xa9 x/\n");
        QTest::newRow("a stray byte") << QByteArray("/home/ann/caf\xe9 x/")
                                      << QByteArray("Text1=@ByteArray(/home/ann/caf\\xe9 x/)\n");
    }
    void foldersRoundTripThroughTheFile() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, storedLine);
        Settings::set(Settings::Keys::OutputFolder, pathFromBytes(folder));
        QVERIFY2(storeFileBytes().contains(storedLine), storeFileBytes().constData());
        // A fresh process reads only the file: so does a store pointed at a copy of it.
        QTemporaryDir copy;
        QVERIFY(QFile::copy(Settings::fileName(), copy.filePath(QStringLiteral("Marrowfen.conf"))));
        const StoreFolder elsewhere(copy.path());
        QCOMPARE(Settings::fileName(), copy.filePath(QStringLiteral("Marrowfen.conf")));
        QCOMPARE(pathToBytes(Settings::read(Settings::Keys::OutputFolder, QString())), folder);
    }

    void failedWriteRaises70() {
        if (runAsNobodyIfRoot())
            return;
        QTemporaryDir parent;
        const QString readOnly = parent.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0555) == 0);
        // Only a folder this user really cannot write to proves anything.
        QVERIFY(::access(QFile::encodeName(readOnly).constData(), W_OK) != 0);
        int raised = 0;
        {
            const StoreFolder elsewhere(readOnly);
            try {
                Settings::set(Settings::Keys::Extension, QStringLiteral("png"));
            } catch (const RuntimeError& e) {
                raised = e.number();
            }
        }
        ::chmod(QFile::encodeName(readOnly).constData(), 0755);
        QCOMPARE(raised, int(ErrorNumber::PermissionDenied));
    }

    void emptyTextIsStoredNotTheDefault() {
        Settings::write(Settings::Keys::TypedSize, QString());
        QCOMPARE(Settings::read(Settings::Keys::TypedSize), QString());
        Settings::write(Settings::Keys::OutputFolder, QStringLiteral("/tmp/a, b \"c\"/ä/"));
        QCOMPARE(Settings::read(Settings::Keys::OutputFolder),
                 QStringLiteral("/tmp/a, b \"c\"/ä/"));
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

    // Each choice lands under the key text a stored file already uses.
    void choicesAreStoredUnderTheirKeys() {
        FakeDialogs dialogs;
        StoredChoices::storeSizeOption(6);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("6"));
        StoredChoices::storeSizeOption(7);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("7"));

        StoredChoices::storeSaveOptions(false, true);
        QCOMPARE(storedSetting(QStringLiteral("Option8")), QStringLiteral("False"));
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("True"));
        StoredChoices::storeSaveOptions(true, false);
        QCOMPARE(storedSetting(QStringLiteral("Option8")), QStringLiteral("True"));
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("False"));

        StoredChoices::storeOutputFolder(QStringLiteral("/out/"), false, dialogs, QString());
        QCOMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("/out/"));
        StoredChoices::storeTypedSize(QString(), false, dialogs, QString());
        QCOMPARE(storedSetting(QStringLiteral("Text2")), QString());
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
