/*
 * Tests how sample pictures are recorded, scrambled and later added to the file list. Each test
 * points the shared test environment at a temporary program folder and fills its Samples folder.
 * It then drives MainPanel::load, buildSampleList or loadSampleFiles with FakeDialogs, which hand
 * back queued answers. The record is the sample paths joined by '|', scrambled with kSampleKey and
 * kept under the Snapshot setting; loadSampleFiles reads it back, adds the pictures still on disk
 * and asks whether to open the folder. Settings are cleared before each test, so any record a test
 * reads was written inside that test.
 */
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "filelist/FileListModel.h"
#include "filelist/Samples.h"
#include "platform/DataFiles.h"
#include "platform/Environment.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"

#include <QtTest>

namespace {
// The question loadSampleFiles asks on every call, whether or not anything was added; the tests
// compare shown messages against it word for word.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Creates or truncates a small non-empty file; the four bytes only make the file exist with
// content, and nothing here reads them as a picture.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}
} // namespace

// One temporary program folder serves the whole run; makeSamples empties and refills it for each
// test, so no picture from an earlier test lingers.
class TestSamples : public QObject {
    Q_OBJECT

    QTemporaryDir m_program;

    // A program folder of our own with the given pictures in its Samples folder.
    void makeSamples(const QStringList& names) {
        // Removing the temporary folder itself and recreating Samples with mkpath leaves exactly
        // the given pictures and nothing from an earlier call.
        QDir(m_program.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_program.filePath(QStringLiteral("Samples"))));
        for (const QString& name : names)
            touch(m_program.filePath(QStringLiteral("Samples/") + name));
        // testEnv() is shared by every test; setting programFolder here is what makes
        // sampleFolder(testEnv()) resolve to this folder.
        testEnv().programFolder = m_program.path();
    }
    QString sample(const QString& name) {
        // Built with '/' separators, the form in which recorded paths and list entries are
        // compared.
        return m_program.path() + QStringLiteral("/Samples/") + name;
    }

private slots:
    void init() {
        // Each test starts with no Snapshot record, which noRecordAddsNothing depends on; the
        // desktop folder is pinned to a fixed path.
        clearSettings();
        testEnv().desktopFolder = [] { return QStringLiteral("/home/tester/Desktop"); };
    }
    // dataFolders is emptied for the next test, so the sample lookup falls back to the program
    // folder that makeSamples sets.
    void cleanup() { testEnv().dataFolders.clear(); }

    // Scrambling adds the key byte and takes off 255 above 255; unscrambling subtracts it and adds
    // 255 at or below zero, so every byte stays in 1..255. With 109: 146 + 109 = 255 stays, 147 +
    // 109 = 256 becomes 1, 109 - 109 = 0 becomes 255, and 110 - 109 = 1 stays.
    void sumsAndDifferencesWrapAt255_data() {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("scrambled");
        QTest::addColumn<int>("unscrambled");
        // With the key's first letter "m" (109).
        QTest::newRow("sum 255 stays") << 146 << 255 << 37;
        QTest::newRow("sum 256 becomes 1") << 147 << 1 << 38;
        QTest::newRow("difference 0 becomes 255") << 109 << 218 << 255;
        QTest::newRow("difference 1 stays") << 110 << 219 << 1;
    }
    void sumsAndDifferencesWrapAt255() {
        QFETCH(int, input);
        QFETCH(int, scrambled);
        QFETCH(int, unscrambled);
        // A one-byte input meets only the key's first byte, so these rows depend on nothing past
        // that first letter.
        const QByteArray key = kSampleKey.toLatin1();
        const QByteArray one(1, char(input));
        // quint8 before int brings the char back into 0..255, since char may be signed and 255
        // would otherwise read as -1.
        QCOMPARE(int(quint8(scrambleBytes(one, key).at(0))), scrambled);
        QCOMPARE(int(quint8(unscrambleBytes(one, key).at(0))), unscrambled);
    }

    void keyWrapsAfterItsLastLetter() {
        // Worked through: 'm' is 109, so 1 + 109 = 110, which is 'n'; 'a' 97 + 1 = 98 is 'b'. Ten
        // bytes use all eight letters of the key and then its first two again.
        const QByteArray zeros(10, '\x01');
        // 1 + each key letter, and the key starts again at the ninth byte.
        QCOMPARE(scrambleBytes(zeros, "marigold"), QByteArray("nbsjhpme") + "nb");
        // An empty text scrambles to an empty text, whatever the key.
        QCOMPARE(scrambleText(QString(), kSampleKey), QString());
    }

    void roundTrips_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("shorter than the key") << "abc";
        QTest::newRow("as long as the key") << "12345678";
        QTest::newRow("longer than the key") << "/opt/brindlewick/Samples/Flower.jpg|/x/y.jpg";
        QTest::newRow("non-ASCII path") << QStringLiteral("/home/zoë/Bilder/Ünïcödé/大阪 ~1.jpg");
        // Runs from 1 to 255, one character for each Latin-1 code; 128..255 take two UTF-8 bytes
        // each, which exercises the byte-based scrambling.
        QTest::newRow("every Latin-1 letter") << [] {
            QString all;
            for (int c = 1; c <= 255; ++c)
                all += QChar(c);
            return all;
        }();
        // A long run cycles the key many times over, and the trailing é puts a two-byte UTF-8
        // character at the very end.
        QTest::newRow("100,000 characters")
            << QString(100000, QLatin1Char('x')) + QStringLiteral("é");
    }
    void roundTrips() {
        QFETCH(QString, text);
        const QString scrambled = scrambleText(text, kSampleKey);
        // The scrambled text holds one character per UTF-8 byte of the input, so a text with one é
        // is one character longer once scrambled.
        QCOMPARE(scrambled.size(), text.toUtf8().size());
        QCOMPARE(unscrambleText(scrambled, kSampleKey), text);
        // The record also survives the settings file.
        Settings::write(Settings::Keys::Snapshot, scrambled);
        // Reading the record back through the settings store shows its scrambled characters,
        // including those above 127, come back unchanged.
        QCOMPARE(unscrambleText(Settings::read(Settings::Keys::Snapshot), kSampleKey), text);
    }

    void startUpRecordsTheSamplesOnce() {
        // The name with a space checks that recorded names are kept whole; only '|' separates
        // entries.
        makeSamples({QStringLiteral("a.jpg"), QStringLiteral("b c.jpg")});
        FakeDialogs dialogs;
        {
            // The inner scope ends the first panel's life before the record is read, so the check
            // sees what load alone left in the settings.
            MainPanel form(dialogs, testEnv());
            form.load();
        }
        // Split on '|' and compared as a set, since the order in which the folder yields its
        // pictures is not fixed.
        const QStringList recorded =
            unscrambleText(Settings::read(Settings::Keys::Snapshot), kSampleKey)
                .split(QLatin1Char('|'));
        QCOMPARE(
            QSet<QString>(recorded.begin(), recorded.end()),
            QSet<QString>({sample(QStringLiteral("a.jpg")), sample(QStringLiteral("b c.jpg"))}));
        // A picture added later is not recorded: the record is kept while it holds something.
        touch(sample(QStringLiteral("later.jpg")));
        MainPanel again(dialogs, testEnv());
        again.load();
        // One '|' means the record still names only the first two pictures, not later.jpg.
        QCOMPARE(unscrambleText(Settings::read(Settings::Keys::Snapshot), kSampleKey).count('|'),
                 1);
        // Loading by itself shows no dialog; the question comes only from loading the samples.
        QVERIFY(dialogs.messages().isEmpty());
    }

    void emptyOrMissingFolderStoresEmptyTextAndStillAsks_data() {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("missing folder") << false;
    }
    // Both an empty and a missing Samples folder must leave a Snapshot entry that exists but is
    // empty, and loadSamples must still ask its question.
    void emptyOrMissingFolderStoresEmptyTextAndStillAsks() {
        QFETCH(bool, folderExists);
        makeSamples({});
        if (!folderExists)
            QVERIFY(QDir(m_program.filePath(QStringLiteral("Samples"))).removeRecursively());
        FakeDialogs dialogs;
        // Answers are used in the order queued; one No covers the single question this test
        // expects.
        dialogs.messageAnswers << Dialogs::Answer::No;
        MainPanel form(dialogs, testEnv());
        form.load();
        // contains tells a written empty record from no record at all, which a read alone could
        // not.
        QVERIFY(Settings::contains(Settings::Keys::Snapshot));
        QCOMPARE(Settings::read(Settings::Keys::Snapshot), QString());
        form.loadSamples();
        QCOMPARE(form.fileList().count(), 0);
        QCOMPARE(dialogs.messages(), QStringList{kQuestion});
        QCOMPARE(dialogs.shown.last().buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(dialogs.shown.last().title, QStringLiteral("Brindlewick"));
    }

    void loadingTwiceAddsEachSampleOnceAndSkipsDeletedOnes() {
        // gone.jpg is recorded at load and deleted afterwards, so the record names a file that no
        // longer exists.
        makeSamples(
            {QStringLiteral("one.jpg"), QStringLiteral("two.jpg"), QStringLiteral("gone.jpg")});
        FakeDialogs dialogs;
        dialogs.messageAnswers << Dialogs::Answer::No << Dialogs::Answer::No;
        MainPanel form(dialogs, testEnv());
        form.load();
        QVERIFY(QFile::remove(sample(QStringLiteral("gone.jpg"))));
        // Two calls ask twice and use both queued No answers, yet the list holds each surviving
        // sample only once.
        form.loadSamples();
        form.loadSamples();
        QStringList listed = form.fileList().entries();
        // Sorted because the list's order follows the record, whose order is not fixed.
        listed.sort();
        QCOMPARE(listed, QStringList({sample(QStringLiteral("one.jpg")),
                                      sample(QStringLiteral("two.jpg"))}));
        QCOMPARE(dialogs.messages().size(), 2);
    }

    void yesOpensTheSamplesFolderAndNoDoesNothing() {
        makeSamples({QStringLiteral("one.jpg")});
        FakeDialogs dialogs;
        // Yes answers the first call and makes it open the folder; No answers the second, which
        // shows only the question.
        dialogs.messageAnswers << Dialogs::Answer::Yes << Dialogs::Answer::No;
        FileListModel list;
        // buildSampleList writes the record that loadSampleFiles reads; without it nothing would
        // be added, as noRecordAddsNothing shows.
        buildSampleList(sampleFolder(testEnv()));
        loadSampleFiles(list, dialogs, sampleFolder(testEnv()));
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("openFolder"));
        // The folder is opened with a trailing '/' after Samples.
        QCOMPARE(dialogs.shown.last().text, m_program.path() + QStringLiteral("/Samples/"));
        const int shownBefore = dialogs.shown.size();
        loadSampleFiles(list, dialogs, sampleFolder(testEnv()));
        // After No, exactly one more dialog entry appears, the question, and no folder is opened.
        QCOMPARE(dialogs.shown.size(), shownBefore + 1);
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("message"));
    }

    // Shared data is taken from beside the program when it is there (a build, or a user's own
    // replacement), else from the first data folder that has it; with none, the name beside the
    // program stands.
    void dataIsFoundBesideTheProgramFirstThenInTheDataFolders_data() {
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the program wins")
            << QStringList{"program", "first", "second"} << "program";
        QTest::newRow("first data folder") << QStringList{"first", "second"} << "first";
        QTest::newRow("later data folder") << QStringList{"second"} << "second";
        QTest::newRow("nowhere: beside the program") << QStringList{} << "program";
    }
    void dataIsFoundBesideTheProgramFirstThenInTheDataFolders() {
        QFETCH(QStringList, holders);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // A copy of its own, so changing its folders leaves the shared testEnv() untouched.
        Environment environment = testEnvironment();
        environment.programFolder = root.filePath(QStringLiteral("program"));
        environment.dataFolders = {root.filePath(QStringLiteral("first")),
                                   root.filePath(QStringLiteral("second"))};
        // Each holder gets both a Samples folder and the data file x/o.cjs, so sampleFolder and
        // findDataFile are checked against the same search order.
        for (const QString& holder : holders) {
            QVERIFY(QDir().mkpath(root.filePath(holder + QStringLiteral("/Samples"))));
            QVERIFY(QDir().mkpath(root.filePath(holder + QStringLiteral("/x"))));
            touch(root.filePath(holder + QStringLiteral("/x/o.cjs")));
        }
        // For the row with only "second", neither the program folder nor "first" holds Samples, so
        // root/second/Samples comes back. With no holder at all, root/program/Samples comes back
        // although it does not exist.
        QCOMPARE(sampleFolder(environment), root.filePath(expected + QStringLiteral("/Samples")));
        QCOMPARE(findDataFile(environment, QStringLiteral("x/o.cjs")),
                 root.filePath(expected + QStringLiteral("/x/o.cjs")));
    }

    // The installed program keeps its data in <prefix>/share/brindlewick, beside its bin/; that
    // installation's own folder comes before any other on the machine.
    void installedDataFoldersStartWithTheProgramsOwnShareFolder() {
        // From /opt/bw/bin the prefix is /opt/bw, so the program's own folder sits under
        // /opt/bw/share.
        const QStringList folders = installedDataFolders(QStringLiteral("/opt/bw/bin"));
        QVERIFY(!folders.isEmpty());
        QCOMPARE(folders.first(), QStringLiteral("/opt/bw/share/brindlewick"));
        // Every standard generic data location, with the program's subfolder added, must be listed
        // too; cleanPath makes the comparison ignore doubled or trailing separators.
        for (const QString& data :
             QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            QVERIFY(folders.contains(QDir::cleanPath(data + QStringLiteral("/brindlewick"))));
        // A set as large as the list proves no folder appears twice, even where a standard
        // location matches the program's own.
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()).size(), folders.size());
    }

    // A record written by a program that has since moved (a removed build folder, an install
    // elsewhere) is built again from the samples there are now, so the button still adds them.
    void recordNamingGonePicturesIsRebuilt() {
        // The old build is a separate temporary folder; its record is written first and the folder
        // then deleted, leaving a record that names pictures which are gone.
        QTemporaryDir oldBuild;
        QVERIFY(QDir().mkpath(oldBuild.filePath(QStringLiteral("Samples"))));
        touch(oldBuild.filePath(QStringLiteral("Samples/Flower.jpg")));
        touch(oldBuild.filePath(QStringLiteral("Samples/Sunset.jpg")));
        buildSampleList(oldBuild.filePath(QStringLiteral("Samples")));
        // The record must really point into the old folder before removal, or the rebuild below
        // would prove nothing.
        QVERIFY(unscrambleText(Settings::read(Settings::Keys::Snapshot), kSampleKey)
                    .startsWith(oldBuild.path()));
        oldBuild.remove();

        // The same names in the current Samples folder, so only the folder part of each recorded
        // path differs.
        makeSamples({QStringLiteral("Flower.jpg"), QStringLiteral("Sunset.jpg")});
        FakeDialogs dialogs;
        dialogs.messageAnswers << Dialogs::Answer::No;
        MainPanel form(dialogs, testEnv());
        // Loading finds the recorded pictures gone and records the current ones, which loadSamples
        // then adds.
        form.load();
        form.loadSamples();
        QStringList listed = form.fileList().entries();
        listed.sort();
        const QStringList expected{sample(QStringLiteral("Flower.jpg")),
                                   sample(QStringLiteral("Sunset.jpg"))};
        QCOMPARE(listed, expected);
        QStringList recorded =
            unscrambleText(Settings::read(Settings::Keys::Snapshot), kSampleKey).split('|');
        recorded.sort();
        // The rebuilt record is checked as well as the list, so a later load would not need to
        // rebuild it again.
        QCOMPARE(recorded, expected);
        QCOMPARE(dialogs.messages(), QStringList{kQuestion});
    }

    void noRecordAddsNothing() {
        // Settings were cleared in init and nothing here builds a record, so the sample on disk is
        // not added, yet the question is still asked.
        makeSamples({QStringLiteral("one.jpg")});
        FakeDialogs dialogs;
        dialogs.messageAnswers << Dialogs::Answer::No;
        FileListModel list;
        loadSampleFiles(list, dialogs, sampleFolder(testEnv()));
        QCOMPARE(list.count(), 0);
        QCOMPARE(dialogs.messages(), QStringList{kQuestion});
    }
};

// Runs with a full application object, as MainPanel needs one.
QTEST_MAIN(TestSamples)
#include "test_samples.moc"
