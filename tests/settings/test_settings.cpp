/*
 * Tests the settings store end to end: where its file lives, how each typed key reads a missing,
 * stored or hand-edited value, how folder names and odd text survive the file, how text converts
 * to integers and booleans, and under which key text each stored choice lands. init() clears the
 * store before every test function and data row, so no test sees another's values. StoreFolder
 * points the native user-scope settings path at a temporary folder for one scope and then points
 * it back at XDG_CONFIG_HOME, where the other tests expect the store's file. The permission test
 * runs itself again as an unprivileged user when it is started as root.
 */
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
// Reads the store's file raw; a file that cannot be opened, such as one never written, gives an
// empty array, so an absent file and an empty file compare equal.
QByteArray storeFileBytes() {
    QFile file(Settings::fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the store at another folder while it lives, and back at the test's own folder after,
// also when the test fails.
class StoreFolder {
public:
    // Changes where QSettings looks for native user-scope files, which is where the store's file
    // name resolves while this object lives.
    explicit StoreFolder(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    // Restores the path to XDG_CONFIG_HOME; because this runs in the destructor, it also happens
    // when a failed QCOMPARE returns from the test early.
    ~StoreFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    // Copying is forbidden so that only one object restores the path, and only once.
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
};
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before every test function and every data row, so each one starts from
    // an empty store.
    void init() { clearSettings(); }

    void storeLivesInMarrowfenConf() {
        const QString expected = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                     .filePath(QStringLiteral("Marrowfen.conf"));
        QCOMPARE(Settings::fileName(), expected);
        // Writing one key makes the file exist; the checks below prove that keys sit under their
        // group header and that QSettings percent-encodes the space in "Icon Size" as %20.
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
        // The file is captured before any read and compared at the end, which proves that reading
        // writes nothing.
        const QByteArray before = storeFileBytes();
        QCOMPARE(get(Keys::IconSize), 2);
        QCOMPARE(get(Keys::TypedSize), QStringLiteral("32"));
        // A missing key read with an explicit fallback returns that fallback unchanged.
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

    // A settings file as the store writes it, every key away from its default, reads back
    // through the typed keys with every value kept.
    void aStoredFileReadsBackThroughTheTypedKeys() {
        QTemporaryDir folder;
        // The file is written before the store is redirected, so it already exists when the store
        // first reads there. The keys use the file's own names (Text1 for OutputFolder, Option8
        // for SaveToFolder, LastFolderDot for LastOutputFolder), and booleans appear as True and
        // False.
        writeFile(folder.filePath(QStringLiteral("Marrowfen.conf")),
                  "[Brindlewick]\n"
                  "Icon%20Size=7\n"
                  "Text2=48x48\n"
                  "Text1=/srv/icons/\n"
                  "Option8=False\n"
                  "Option9=True\n"
                  "LastFolderDot=/srv\n"
                  "LastFolder=/home/ann/Pictures\n"
                  "Last%20Added%20Folder=/home/ann/Camera\n"
                  "Extension=png\n"
                  "Snapshot=Qm9vayBvZiBzYW1wbGVz\n"
                  "Several%20Sizes=True\n"
                  "Square%20Icons=True\n"
                  "One%20At%20A%20Time=True\n"
                  "Preview%20Place=40 60 320 240\n");
        // From here to the end of the function the store reads the hand-written file instead of
        // the test's own.
        const StoreFolder elsewhere(folder.path());
        using namespace Settings;
        QCOMPARE(get(Keys::IconSize), 7);
        QCOMPARE(get(Keys::TypedSize), QStringLiteral("48x48"));
        QCOMPARE(get(Keys::OutputFolder), QStringLiteral("/srv/icons/"));
        QCOMPARE(get(Keys::SaveToFolder), false);
        QCOMPARE(get(Keys::SaveBeside), true);
        QCOMPARE(get(Keys::LastOutputFolder), QStringLiteral("/srv"));
        QCOMPARE(get(Keys::LastFolder), QStringLiteral("/home/ann/Pictures"));
        QCOMPARE(get(Keys::LastFilesFolder), QStringLiteral("/home/ann/Camera"));
        QCOMPARE(get(Keys::Extension), QStringLiteral("png"));
        QCOMPARE(get(Keys::Snapshot), QStringLiteral("Qm9vayBvZiBzYW1wbGVz"));
        QCOMPARE(get(Keys::SeveralSizes), true);
        QCOMPARE(get(Keys::SquareIcons), true);
        QCOMPARE(get(Keys::OneAtATime), true);
        // The preview place is stored as four blank-separated numbers: left, top, width and
        // height.
        QCOMPARE(get(Keys::PreviewPlace), QRect(40, 60, 320, 240));
    }

    // Where the program can do without a stored value, one edited by hand into nonsense reads
    // as its key's default, and so does a preview place too small to use; the window's own
    // reading still reports it.
    void nonsenseIsAsGoodAsNothingWhereAValueCanBeDoneWithout() {
        using namespace Settings;
        // Gives true only for a RuntimeError that carries TypeMismatch. A read that returns
        // normally gives false, and any other exception escapes and fails the test.
        const auto raises13 = [](const auto& read) {
            try {
                read();
            } catch (const RuntimeError& e) {
                return e.number() == int(ErrorNumber::TypeMismatch);
            }
            return false;
        };
        // "maybe" is not a boolean and "big" is not an integer, so get() must reject these values
        // while usable() must not.
        for (const auto* key : {&Keys::SaveToFolder, &Keys::SaveBeside, &Keys::SeveralSizes})
            write(*key, QStringLiteral("maybe"));
        write(Keys::IconSize, QStringLiteral("big"));
        // usable() falls back to each key's default: true for SaveToFolder, false for the other
        // two, and 2 for IconSize.
        QCOMPARE(usable(Keys::SaveToFolder), true);
        QCOMPARE(usable(Keys::SaveBeside), false);
        QCOMPARE(usable(Keys::SeveralSizes), false);
        QCOMPARE(usable(Keys::IconSize), 2);
        QVERIFY(raises13([] { get(Keys::SaveToFolder); }));
        QVERIFY(raises13([] { get(Keys::IconSize); }));
    }

    void previewPlaces_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("place");
        // The rows mark the bounds. A 100 by 100 place at a negative left is kept as it stands. A
        // width or height of 99 reads as an empty QRect, and so does any text that is not exactly
        // four numbers split by single blanks.
        QTest::newRow("as stored") << "40 60 320 240" << QRect(40, 60, 320, 240);
        QTest::newRow("off the left") << "-50 0 100 100" << QRect(-50, 0, 100, 100);
        QTest::newRow("too narrow") << "40 60 99 240" << QRect();
        QTest::newRow("too low") << "40 60 320 99" << QRect();
        QTest::newRow("three numbers") << "40 60 320" << QRect();
        QTest::newRow("words") << "left top wide high" << QRect();
        QTest::newRow("two blanks") << "40  60 320 240" << QRect();
        QTest::newRow("nothing") << "" << QRect();
    }
    void previewPlaces() {
        QFETCH(QString, stored);
        QFETCH(QRect, place);
        Settings::write(Settings::Keys::PreviewPlace, stored);
        QCOMPARE(Settings::usable(Settings::Keys::PreviewPlace), place);
    }

    // A folder whose name is not UTF-8 comes back from the store as the same bytes; any other
    // text is stored as it stands.
    void foldersRoundTripThroughTheFile_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("storedLine");
        // The é, encoded as UTF-8, is stored as plain text.
        QTest::newRow("UTF-8") << QByteArray("/home/ann/caf\xc3\xa9 x/")
                               << QByteArray("Text1=/home/ann/caf\xc3\xa9 x/\n");
        // A lone 0xe9 byte is not valid UTF-8, so the store writes the raw bytes as a QSettings
        // @ByteArray value with that byte escaped.
        QTest::newRow("a stray byte") << QByteArray("/home/ann/caf\xe9 x/")
                                      << QByteArray("Text1=@ByteArray(/home/ann/caf\\xe9 x/)\n");
    }
    void foldersRoundTripThroughTheFile() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, storedLine);
        // pathFromBytes turns the raw folder name into a QString, and pathToBytes must turn it
        // back into the same bytes; the expected line shows how set() wrote it into the file.
        Settings::set(Settings::Keys::OutputFolder, pathFromBytes(folder));
        QVERIFY2(storeFileBytes().contains(storedLine), storeFileBytes().constData());
        // A fresh process reads only the file: so does a store pointed at a copy of it.
        QTemporaryDir copy;
        // The copy is taken after set() has written the file, and from then on the store reads
        // only the copy, as a new process would.
        QVERIFY(QFile::copy(Settings::fileName(), copy.filePath(QStringLiteral("Marrowfen.conf"))));
        const StoreFolder elsewhere(copy.path());
        QCOMPARE(Settings::fileName(), copy.filePath(QStringLiteral("Marrowfen.conf")));
        QCOMPARE(pathToBytes(Settings::read(Settings::Keys::OutputFolder, QString())), folder);
    }

    void failedWriteRaises70() {
        // As root, this function has already run again as nobody and its outcome has been
        // recorded, so it returns here.
        if (runAsNobodyIfRoot())
            return;
        QTemporaryDir parent;
        const QString readOnly = parent.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(readOnly));
        // Mode 0555 keeps read and search permission but takes write permission away from
        // everyone.
        QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0555) == 0);
        // Only a folder this user really cannot write to proves anything.
        QVERIFY(::access(QFile::encodeName(readOnly).constData(), W_OK) != 0);
        // Stays 0 when set() does not raise, which fails the final comparison.
        int raised = 0;
        {
            // Scoped so that the store path is restored before the folder's permissions are put
            // back and the result is checked.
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
        // An empty string is a value in its own right and reads back empty, not as TypedSize's
        // default.
        Settings::write(Settings::Keys::TypedSize, QString());
        QCOMPARE(Settings::read(Settings::Keys::TypedSize), QString());
        // Commas, quotes and non-ASCII letters must come back unchanged through QSettings' own
        // quoting in the file.
        Settings::write(Settings::Keys::OutputFolder, QStringLiteral("/tmp/a, b \"c\"/ä/"));
        QCOMPARE(Settings::read(Settings::Keys::OutputFolder),
                 QStringLiteral("/tmp/a, b \"c\"/ä/"));
    }

    void toInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("error");
        // Blanks around the number are ignored, and halves round to the even neighbour (2.5 gives
        // 2, 3.5 gives 4). The accepted range is -32768 to 32767: one past it raises Overflow, and
        // text that is not a number raises TypeMismatch.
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
        // A returned value must match and the row must expect no error; a raised error must carry
        // the row's number.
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
        // Case does not matter for True and False. Numbers convert as nonzero true and zero false,
        // so -1 is true; other words and empty text raise TypeMismatch.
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
        // Any box a choice asks for is answered from FakeDialogs' empty queues.
        FakeDialogs dialogs;
        // Each choice is stored twice with different values, so a check cannot pass on a value
        // left over from the earlier store.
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
        // An empty typed size is stored as empty text.
        StoredChoices::storeTypedSize(QString(), false, dialogs, QString());
        QCOMPARE(storedSetting(QStringLiteral("Text2")), QString());
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
