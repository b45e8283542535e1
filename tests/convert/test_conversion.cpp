/*
 * Drives the main panel end to end: each test lists generated pictures, sets the output folder and
 * size through the panel's own widgets and settings, clicks convert, and then checks the boxes
 * FakeDialogs recorded and the icons read back from disk. init gives every test freshly cleared
 * settings, fresh dialogs, a new work folder holding empty src and out folders, and a new
 * MainPanel, and cleanup tears the panel down before the folder. Most tests follow the same order:
 * prepare, then startConverting, then inspect messages and files. Two tests rerun this binary. The
 * permission test relaunches it as an unprivileged user through an environment variable. The close
 * test starts it with another variable, which main routes to closeDuringRun instead of the test
 * suite.
 */
#include "AsNobody.h"
#include "FakeConverter.h"
#include "IconListing.h"
#include "RunSupport.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "convert/IconSize.h"
#include "filelist/FileListModel.h"
#include "fs/PathHelpers.h"
#include "platform/Environment.h"
#include "platform/PathBytes.h"
#include "platform/ProgressBar.h"
#include "settings/Settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Converts generated pictures with the real ImageMagick through the "Start Converting" button
// and reads the icons back with icotool.

namespace {
// Environment variable whose presence tells outputFolderWithoutWritePermission it is the
// unprivileged second half; its value is the work folder the first half prepared.
const char* const kAsNobody = "BRINDLEWICK_TEST_AS_NOBODY";
// When set, main runs closeDuringRun on the folder named by the value instead of running the
// tests.
const char* const kCloseDuringRun = "BRINDLEWICK_TEST_CLOSE_DURING_RUN";
// What a box says when every picture converted, once withoutCounts has removed the counts line.
const QString kDone = QStringLiteral("Done.");

// A box's text without its counts line ("2 converted", "1 converted, 1 failed"), which the window
// tests check; these tests look at what the box says besides.
QString withoutCounts(QString text) {
    // Static, so it is compiled once. It only matches a count that starts after a carriage return
    // and runs to another \r or the end. For example, "Done.\r2 converted" becomes "Done.", and
    // the summary line "1 of 1 file could not be converted." is left alone.
    static const QRegularExpression counts(
        QStringLiteral("\\r\\d+ converted(, \\d+ failed)?(?=\\r|$)"));
    // The text is taken by value, so remove edits the copy and returns it.
    return text.remove(counts);
}
// List form: strips the counts line from each text in a by-value copy.
QStringList withoutCounts(QStringList texts) {
    for (QString& text : texts)
        text = withoutCounts(text);
    return texts;
}

// True while some process has the text in its command line.
bool processRunningWith(const QString& text) {
    // The text is encoded to local 8-bit bytes so it can be matched against the raw contents of
    // /proc/<pid>/cmdline, where the arguments are separated by NUL bytes. The match is a
    // substring match, so a folder path also matches any path below it.
    const QByteArray wanted = QFile::encodeName(text);
    // Every folder under /proc is tried. Those that are not processes have no cmdline, and a
    // process that ends before it is read simply fails to open, so both are skipped.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile cmdline(it.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted))
            return true;
    }
    return false;
}

// Names in a folder, as they are on disk.
QStringList namesIn(const QString& folder) {
    QStringList names;
    // Uses readdir rather than QDir so that names whose bytes are not valid text come back
    // exactly, through pathFromBytes. A missing or unreadable folder gives an empty list.
    DIR* dir = ::opendir(pathToBytes(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << pathFromBytes(name);
    }
    ::closedir(dir);
    // Sorted, so comparisons with expected lists do not depend on the order of the directory.
    names.sort();
    return names;
}

// Draws the picture under a plain name and moves it to its real one, which may be any bytes.
void makePictureAt(const QString& path, int width, int height) {
    // makeTestPicture only ever sees a plain ASCII name; the odd bytes are applied by the raw
    // rename below. The scratch folder is removed on return, after the picture has left it.
    QTemporaryDir scratch;
    const QString drawn = scratch.filePath(QStringLiteral("p.jpg"));
    makeTestPicture(drawn, width, height);
    // A failing QCOMPARE returns from this helper and records the failure for the running test.
    QCOMPARE(::rename(QFile::encodeName(drawn).constData(), pathToBytes(path).constData()), 0);
}

} // namespace

// Each private slot is one test; the members above the slots are shared helpers that work on the
// current test's panel and work folder.
class TestConversion : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    // Recreated in init under m_base for every test, so each test starts with empty src and out
    // folders; cleanup deletes it.
    std::unique_ptr<QTemporaryDir> m_work;
    // Records every box the panel shows and hands out the scripted answers (choiceAnswers,
    // inputAnswers, browseResults). It is reassigned in init before the panel is built, so no
    // boxes or answers carry over between tests.
    FakeDialogs m_dialogs;
    // Reset first in cleanup, before the folder it may still be writing to.
    std::unique_ptr<MainPanel> m_form;

    QString work(const QString& relative) const { return m_work->filePath(relative); }
    QString source(const QString& name) const { return work(QStringLiteral("src/") + name); }
    QString output(const QString& name) const { return work(QStringLiteral("out/") + name); }

    // Option1 to Option6 are the preset sizes, from 16 to 72 as the size data shows. Option7 takes
    // its size from Text2, and Option9 saves beside the source.
    QRadioButton* option(int n) {
        return m_form->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n));
    }
    ProgressBar* bar() { return m_form->findChild<ProgressBar*>(QStringLiteral("ProgressBar1")); }
    // Text1 holds the output folder and Text2 the typed size.
    void setText(int n, const QString& text) {
        m_form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n))->setText(text);
    }
    // With 0, all seven size options are cleared, so pictures keep their own size (the "no size
    // option" row expects 128 x 96). Otherwise option n is checked.
    void chooseSize(int n) {
        if (n == 0) {
            for (int k = 1; k <= 7; ++k)
                m_form->setOptionValue(option(k), false);
            return;
        }
        m_form->setOptionValue(option(n), true);
    }
    void saveBesideSource() { m_form->setOptionValue(option(9), true); }
    // The checks right after this call read results from disk, so they rely on it returning only
    // after the run has ended.
    void startConverting() { startConvertingAndWait(*m_form); }
    // Maps the three display names to setting keys. Any other name falls through to OneAtATime.
    // The stored value is then read back to check that it is the text "True" or "False".
    void setFlag(const QString& key, bool on) {
        if (key == QLatin1String("Several Sizes"))
            Settings::set(Settings::Keys::SeveralSizes, on);
        else if (key == QLatin1String("Square Icons"))
            Settings::set(Settings::Keys::SquareIcons, on);
        else
            Settings::set(Settings::Keys::OneAtATime, on);
        QCOMPARE(storedSetting(key), on ? QStringLiteral("True") : QStringLiteral("False"));
    }

    // The usual run: pictures listed, output folder chosen, icons at most 32 pixels.
    void prepare(const QStringList& paths, int size = 3) {
        m_form->fileList().appendPaths(paths);
        setText(1, work(QStringLiteral("out")));
        chooseSize(size);
    }
    // Numbered from 1: pictures(2) makes src/p1.jpg and src/p2.jpg, each 128 x 96, so a 32-pixel
    // run gives 32 x 24 icons.
    QStringList pictures(int count, const QString& stem = QStringLiteral("p")) {
        QStringList paths;
        for (int k = 1; k <= count; ++k) {
            paths << source(QStringLiteral("%1%2.jpg").arg(stem).arg(k));
            makeTestPicture(paths.last(), 128, 96);
        }
        return paths;
    }

    void checkUnwritableOutputFolder(const QString& folder);

private slots:
    // Every work folder is made inside m_base, so nothing can run without it.
    void initTestCase() { QVERIFY(m_base.isValid()); }
    // Settings are cleared and the dialogs reset before the panel is built, so the panel starts
    // from the defaults.
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_work = std::make_unique<QTemporaryDir>(m_base.filePath(QStringLiteral("t-XXXXXX")));
        QVERIFY(m_work->isValid());
        for (const char* folder : {"src", "out"})
            QVERIFY(QDir(m_work->path()).mkdir(QString::fromLatin1(folder)));
        // testEnv() is shared by all tests; tests that change a field of it restore the field
        // themselves.
        m_form = std::make_unique<MainPanel>(m_dialogs, testEnv());
    }
    // The panel goes before the folder it points at.
    void cleanup() {
        m_form.reset();
        m_work.reset();
    }

    void sizeOptionGivesIconsOfThatSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("icon");
        // The pictures are 128 x 96: they fit the chosen size and keep their proportions.
        QTest::newRow("16") << 1 << "" << QSize(16, 12);
        // Scaled so the longer side equals the size: 96 * 24 / 128 = 18.
        QTest::newRow("24") << 2 << "" << QSize(24, 18);
        QTest::newRow("32") << 3 << "" << QSize(32, 24);
        QTest::newRow("48") << 4 << "" << QSize(48, 36);
        QTest::newRow("64") << 5 << "" << QSize(64, 48);
        QTest::newRow("72") << 6 << "" << QSize(72, 54);
        // A typed WxH gives exactly that size.
        QTest::newRow("User-Defined: 64x48") << 7 << "64x48" << QSize(64, 48);
        // A single typed number is a limit for the longer side: 128 x 96 at 40 gives 40 x 30.
        QTest::newRow("User-Defined: 40") << 7 << "40" << QSize(40, 30);
        QTest::newRow("no size option") << 0 << "" << QSize(128, 96);
    }
    void sizeOptionGivesIconsOfThatSize() {
        QFETCH(int, size);
        QFETCH(QString, typed);
        QFETCH(QSize, icon);
        setText(2, typed);
        prepare(pictures(2), size);

        startConverting();

        // Only one box, saying Done.
        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        QCOMPARE(iconPictureSizes(output(QStringLiteral("p1.ico"))), QList<QSize>{icon});
        QCOMPARE(iconPictureSizes(output(QStringLiteral("p2.ico"))), QList<QSize>{icon});
        // Back to idle before the box.
        QVERIFY(!m_form->isBusy());
        // The bar's value and caption are back to their idle state.
        QCOMPARE(bar()->realValue(), 0.0);
        QCOMPARE(bar()->text(), QStringLiteral("Progress Bar"));
    }

    // One pair of rows per preset side, taken from kPresetSizes at n - 1 because option numbers
    // start at 1.
    void presetSizesAreMaxima_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("icon");
        for (int n = 1; n <= 6; ++n) {
            const int side = kPresetSizes[n - 1];
            QTest::addRow("300 x 400 at %d", side)
                << n << QSize(300, 400) << QSize(side * 3 / 4, side);
            // 10 * side / 4000 is below one pixel for every preset (for 72 it is 0.18), and the
            // expected width of 1 shows the width never drops to zero.
            QTest::addRow("10 x 4000 at %d", side) << n << QSize(10, 4000) << QSize(1, side);
        }
    }
    void presetSizesAreMaxima() {
        QFETCH(int, option);
        QFETCH(QSize, picture);
        QFETCH(QSize, icon);
        makeTestPicture(source(QStringLiteral("tall.jpg")), picture.width(), picture.height());
        prepare({source(QStringLiteral("tall.jpg"))}, option);

        startConverting();

        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        QCOMPARE(iconPictureSizes(output(QStringLiteral("tall.ico"))), QList<QSize>{icon});
    }

    void iconShapes_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("square");
        QTest::addColumn<QList<QSize>>("icon");
        using Sizes = QList<QSize>;
        // With Several Sizes, the icon holds the sizes 16, 20, 24 and 32 up to the chosen maximum.
        // A typed single number adds itself as the top size, while a typed WxH still gives just
        // that one picture.
        QTest::newRow("both off") << 3 << "" << false << false << Sizes{{32, 24}};
        QTest::newRow("several sizes up to 32")
            << 3 << "" << true << false << Sizes{{16, 12}, {20, 15}, {24, 18}, {32, 24}};
        QTest::newRow("several sizes, typed 40")
            << 7 << "40" << true << false
            << Sizes{{16, 12}, {20, 15}, {24, 18}, {32, 24}, {40, 30}};
        QTest::newRow("several sizes, typed 64x48 gives one")
            << 7 << "64x48" << true << false << Sizes{{64, 48}};
        // Square Icons pads to side x side instead of scaling the shape: 640 x 480 at 32 gives 32
        // x 32.
        QTest::newRow("square") << 3 << "" << false << true << Sizes{{32, 32}};
        QTest::newRow("both") << 3 << "" << true << true
                              << Sizes{{16, 16}, {20, 20}, {24, 24}, {32, 32}};
    }
    void iconShapes() {
        QFETCH(int, option);
        QFETCH(QString, typed);
        QFETCH(bool, several);
        QFETCH(bool, square);
        QFETCH(QList<QSize>, icon);
        // 640 x 480 at 32 pixels scales to 32 x 24.
        makeTestPicture(source(QStringLiteral("photo.jpg")), 640, 480);
        setFlag(QStringLiteral("Several Sizes"), several);
        setFlag(QStringLiteral("Square Icons"), square);
        setText(2, typed);
        prepare({source(QStringLiteral("photo.jpg"))}, option);

        startConverting();

        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        QList<QSize> found = iconPictureSizes(output(QStringLiteral("photo.ico")));
        // Sorted by width so the check does not depend on the order of the pictures inside the
        // .ico file.
        std::sort(found.begin(), found.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QCOMPARE(found, icon);
        // A 32 x 24 picture centred in 32 x 32 leaves 4 transparent rows at the top and bottom, so
        // the top and bottom of the middle column must have alpha 0 and the centre alpha 255. This
        // holds for whichever size QImage loads, since every size is padded the same way.
        if (square) {
            // The margins are transparent, the picture itself is not.
            const QImage shown(output(QStringLiteral("photo.ico")));
            QVERIFY(!shown.isNull());
            const int middle = shown.width() / 2;
            QCOMPARE(qAlpha(shown.pixel(middle, 0)), 0);
            QCOMPARE(qAlpha(shown.pixel(middle, shown.height() - 1)), 0);
            QCOMPARE(qAlpha(shown.pixel(middle, shown.height() / 2)), 255);
        }
    }

    void destinationFolder_data() {
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("icon");
        // Text1 values are relative to the work folder.
        QTest::newRow("Option8") << false << "out"
                                 << "out/p1.ico";
        QTest::newRow("Option8, trailing /") << false << "out/"
                                             << "out/p1.ico";
        // A "%d" in the folder name must reach the disk literally and not be expanded.
        QTest::newRow("Option8, a % in the folder") << false << "out%d"
                                                    << "out%d/p1.ico";
        // Beside the source, Text1 is ignored even though it names a missing folder.
        QTest::newRow("Option9 beside the source") << true << "no-such-folder"
                                                   << "src/p1.ico";
    }
    void destinationFolder() {
        QFETCH(bool, besideSource);
        QFETCH(QString, text1);
        QFETCH(QString, icon);
        // Made for every row, so the listing below can show that nothing landed in it when it was
        // not the destination.
        QVERIFY(QDir().mkpath(work(QStringLiteral("out%d"))));
        prepare(pictures(1));
        // Replaces the folder that prepare set.
        setText(1, work(text1));
        if (besideSource)
            saveBesideSource();

        startConverting();

        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        QCOMPARE(iconPictureSizes(work(icon)), QList<QSize>{QSize(32, 24)});
        // Every file in out, every file in out%d and every .ico in src: exactly one icon was
        // written, and it has the expected name.
        const QStringList written = namesIn(work(QStringLiteral("out"))) +
                                    namesIn(work(QStringLiteral("out%d"))) +
                                    QDir(work(QStringLiteral("src"))).entryList({"*.ico"});
        QCOMPARE(written, QStringList{QFileInfo(icon).fileName()});
    }

    // Names that a command line, a format expansion or a converter's own name syntax could
    // misread. A leading dash could be read as an option, and "$(touch x)" run through a shell
    // would create x in the current folder, which is checked afterwards.
    void everyNameRoundTrips_data() {
        QTest::addColumn<QString>("picture"); // below src/, any bytes
        QTest::addColumn<QString>("icon");    // below out/
        // A single raw byte turned into a QString through pathFromBytes, so it round-trips to the
        // same byte on disk.
        const QString e9 = pathFromBytes("\xE9");
        QTest::newRow("spaces") << "my cat picture.jpg"
                                << "my cat picture.ico";
        QTest::newRow("double quote") << "say \"cheese\".jpg"
                                      << "say \"cheese\".ico";
        QTest::newRow("non-ASCII") << "Ärger café 猫.jpg"
                                   << "Ärger café 猫.ico";
        QTest::newRow("several dots") << "my.cat.photo.jpg"
                                      << "my.cat.photo.ico";
        // Without an extension, ".ico" is appended to the whole name.
        QTest::newRow("no dot") << "photo"
                                << "photo.ico";
        QTest::newRow("percent d") << "50%d.jpg"
                                   << "50%d.ico";
        QTest::newRow("index") << "cat[0].jpg"
                               << "cat[0].ico";
        QTest::newRow("wildcards") << "what*?.jpg"
                                   << "what*?.ico";
        QTest::newRow("leading dash") << "-resize.jpg"
                                      << "-resize.ico";
        QTest::newRow("newline") << "two\nlines.jpg"
                                 << "two\nlines.ico";
        QTest::newRow("command substitution") << "$(touch x).jpg"
                                              << "$(touch x).ico";
        QTest::newRow("a lone byte 0xE9") << "caf" + e9 + ".jpg"
                                          << "caf" + e9 + ".ico";
        // The byte is in the folder name only; the icon goes to out under a plain name.
        QTest::newRow("0xE9 in the folder above") << "d" + e9 + "j/cat.jpg"
                                                  << "cat.ico";
        // 251 + 4 = 255 bytes, the longest name common Linux filesystems allow, for both the
        // picture and the icon.
        QTest::newRow("255 bytes")
            << QString(251, QLatin1Char('n')) + ".jpg" << QString(251, QLatin1Char('n')) + ".ico";
    }
    void everyNameRoundTrips() {
        QFETCH(QString, picture);
        QFETCH(QString, icon);
        // For most rows this is src itself, which already exists (EEXIST); the folder row makes a
        // new subfolder.
        const QString folder = folderPart(source(picture));
        QCOMPARE(::mkdir(pathToBytes(folder).constData(), 0755) == 0 || errno == EEXIST, true);
        makePictureAt(source(picture), 128, 96);
        // Another picture whose name a converter expanding "%d" would collide with.
        makeTestPicture(source(QStringLiteral("500.jpg")), 96, 128);
        prepare({source(QStringLiteral("500.jpg")), source(picture)});
        const QString saved = QDir::currentPath();
        // The work folder is made current so that a stray relative file, such as x, lands where
        // the check below looks; the previous folder is restored after the run.
        QDir::setCurrent(work(QString()));

        startConverting();

        QDir::setCurrent(saved);
        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        QCOMPARE(iconPictureSizes(output(icon)), QList<QSize>{QSize(32, 24)});
        QCOMPARE(iconPictureSizes(output(QStringLiteral("500.ico"))), QList<QSize>{QSize(24, 32)});
        // Exactly two icons; no extra file came from an expanded or split name.
        QCOMPARE(namesIn(work(QStringLiteral("out"))).size(), 2);
        QVERIFY(!QFile::exists(work(QStringLiteral("x"))));
    }

    void aLinkAtTheDestinationIsReplacedNotFollowed() {
        writeFile(work(QStringLiteral("precious.txt")), "keep me");
        // holiday.ico starts as a symbolic link to a file outside src.
        QVERIFY(QFile::link(work(QStringLiteral("precious.txt")),
                            source(QStringLiteral("holiday.ico"))));
        makeTestPicture(source(QStringLiteral("holiday.jpg")), 128, 96);
        m_form->fileList().appendPath(source(QStringLiteral("holiday.jpg")));
        chooseSize(3);
        saveBesideSource();

        startConverting();

        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        // The link's target is unchanged, so the icon replaced the link itself rather than writing
        // through it.
        QCOMPARE(fileBytes(work(QStringLiteral("precious.txt"))), QByteArray("keep me"));
        QVERIFY(!QFileInfo(source(QStringLiteral("holiday.ico"))).isSymLink());
        QCOMPARE(iconPictureSizes(source(QStringLiteral("holiday.ico"))),
                 QList<QSize>{QSize(32, 24)});
    }

    void aFailedConversionLeavesTheOldIconUntouched() {
        // A small ready-made icon, given with its length of 26 because it contains NUL bytes; its
        // bytes are compared unchanged after the run.
        const QByteArray good("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0good", 26);
        writeFile(output(QStringLiteral("a.ico")), good);
        writeFile(source(QStringLiteral("a.jpg")), "\xff\xd8\xff\xe0 not a picture at all");
        prepare({source(QStringLiteral("a.jpg"))});

        startConverting();

        // The singular "file" is used when only one file is listed.
        QVERIFY(withoutCounts(m_dialogs.messages())
                    .first()
                    .startsWith(QStringLiteral("1 of 1 file could not be converted.")));
        QCOMPARE(fileBytes(output(QStringLiteral("a.ico"))), good);
        // Nothing else is left in out, not even a temporary file.
        QCOMPARE(namesIn(work(QStringLiteral("out"))), QStringList{QStringLiteral("a.ico")});
    }

    void aPipeAmongPicturesIsNamedAndTheRestConverted() {
        const QStringList good = pictures(2);
        const QString pipe = source(QStringLiteral("pipe.jpg"));
        // Opening a FIFO for reading blocks until a writer appears, so the run has to recognise it
        // as a pipe instead of reading it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        // The pipe sits between two good pictures, so both sides must still be converted.
        prepare({good.at(0), pipe, good.at(1)});

        startConverting();

        QCOMPARE(m_dialogs.shown.size(), 1);
        // The box's layout: a summary, a blank line, then "path:" and the reason, with \r as the
        // line separator.
        QCOMPARE(withoutCounts(m_dialogs.shown.first().text),
                 QStringLiteral("1 of 3 files could not be converted.\r\r") + pipe +
                     QStringLiteral(":\rthis is a pipe (FIFO), not a picture file"));
        QCOMPARE(namesIn(work(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("p1.ico"), QStringLiteral("p2.ico")}));
    }

    void twoPicturesWithOneIconName() {
        QVERIFY(QDir().mkpath(source(QStringLiteral("a"))));
        QVERIFY(QDir().mkpath(source(QStringLiteral("b"))));
        makeTestPicture(source(QStringLiteral("a/cat.jpg")), 128, 96);
        // The second picture has the same base name but the opposite shape, so the two icons can
        // be told apart by size.
        makeTestPicture(source(QStringLiteral("b/cat.jpg")), 96, 128);
        // An icon from before the run is replaced as ever.
        writeFile(output(QStringLiteral("cat.ico")), FakeConverter::icon());
        // Option6 gives 72 pixels: 128 x 96 becomes 72 x 54 and 96 x 128 becomes 54 x 72.
        prepare({source(QStringLiteral("a/cat.jpg")), source(QStringLiteral("b/cat.jpg"))}, 6);

        startConverting();

        QCOMPARE(iconPictureSizes(output(QStringLiteral("cat.ico"))), QList<QSize>{QSize(72, 54)});
        QCOMPARE(iconPictureSizes(output(QStringLiteral("cat (2).ico"))),
                 QList<QSize>{QSize(54, 72)});
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(withoutCounts(m_dialogs.shown.first().text),
                 QStringLiteral("Done.\r\rThese icons got a new name, as an earlier picture of "
                                "this run, or a file that is no icon, had taken theirs:\r") +
                     source(QStringLiteral("b/cat.jpg")) + QStringLiteral(" -> ") +
                     output(QStringLiteral("cat (2).ico")));
    }

    void emptyList() {
        setText(1, work(QStringLiteral("out")));
        // The panel is set not busy first, so the check below shows the empty run leaves it
        // unchanged.
        m_form->setBusy(false);

        startConverting();

        QCOMPARE(withoutCounts(m_dialogs.messages()),
                 QStringList{QStringLiteral("No files added.")});
        // The "No files added" box uses the application title and no icon.
        QCOMPARE(m_dialogs.shown.first().title, Dialogs::applicationTitle());
        QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::None);
        QVERIFY(!m_form->isBusy()); // a run that ended before it began leaves it as it was
    }

    void missingOutputFolder_data() {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("box");
        const QString plain =
            QStringLiteral("Folder does not exist. Please select another folder.");
        // Both an empty Text1 and a path to a file get the plain message. Only a missing folder is
        // offered for creation.
        QTest::newRow("empty") << "" << plain;
        QTest::newRow("missing folder, not created") << "no-such-folder"
                                                     << "The folder %1 does not exist. Create it?";
        QTest::newRow("a file") << "src/p1.jpg" << plain;
    }
    void missingOutputFolder() {
        QFETCH(QString, text1);
        QFETCH(QString, box);
        // Answers the create question for the missing-folder row; the other rows never use it.
        m_dialogs.choiceAnswers << QStringLiteral("Cancel"); // a missing one is offered
        prepare(pictures(1));
        // An empty row stays empty, since work("") would name the work folder itself.
        setText(1, text1.isEmpty() ? QString() : work(text1));
        // A marker caption: if it survives, the run never started and the bar was not touched.
        bar()->setText(QStringLiteral("as before"));

        startConverting();

        // The question names the full path of the missing folder.
        if (box.contains(QLatin1String("%1")))
            box = box.arg(work(text1));
        // Compared whole, without withoutCounts, because no run took place and so there is no
        // counts line.
        QCOMPARE(m_dialogs.messages(), QStringList{box});
        QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::None);
        QVERIFY(!m_form->isBusy());
        QCOMPARE(bar()->text(), QStringLiteral("as before"));
        QCOMPARE(namesIn(work(QStringLiteral("out"))), QStringList());
        // The guard is down again: the next click runs.
        setText(1, work(QStringLiteral("out")));
        // The second click, with a valid folder, must run to Done; the Cancel answer was already
        // used up by the first click.
        startConverting();
        QCOMPARE(withoutCounts(m_dialogs.messages()).last(), kDone);
    }

    void corruptPictureAmongGoodOnes() {
        const QStringList good = pictures(2);
        writeFile(source(QStringLiteral("broken.jpg")), "\xff\xd8\xff\xe0 this is not a picture");
        prepare({good.at(0), source(QStringLiteral("broken.jpg")), good.at(1)});

        startConverting();

        QCOMPARE(namesIn(work(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("p1.ico"), QStringLiteral("p2.ico")}));
        QCOMPARE(m_dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = m_dialogs.shown.first();
        // The layout of a failure box: a summary, a blank line, "path:", then the reason. QVERIFY2
        // prints the whole text if it does not match.
        QVERIFY2(withoutCounts(box.text).startsWith(
                     QStringLiteral("1 of 3 files could not be converted.\r\r") +
                     source(QStringLiteral("broken.jpg")) + QStringLiteral(":\r")),
                 qPrintable(box.text));
        // The converter's own words, without its name in front or its source location behind.
        const QString reason = withoutCounts(box.text).section(QLatin1Char('\r'), 3);
        QVERIFY2(!reason.isEmpty() && !reason.contains(QStringLiteral("@ error/")) &&
                     !reason.startsWith(QStringLiteral("convert")),
                 qPrintable(reason));
        // The details carry the same entry, with \n in place of \r.
        QCOMPARE(box.details,
                 source(QStringLiteral("broken.jpg")) + QStringLiteral(":\n") + reason);
        QCOMPARE(box.icon, Dialogs::Icon::Warning);
    }

    void manyFailuresAreCountedAfterAFewAndAllListedInTheDetails() {
        QStringList broken;
        for (int k = 1; k <= 5; ++k) {
            broken << source(QStringLiteral("broken%1.jpg").arg(k));
            writeFile(broken.last(), "not a picture");
        }
        prepare(broken);

        startConverting();

        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString box = withoutCounts(m_dialogs.shown.first().text);
        // Five of five, counted over every file.
        QVERIFY2(box.startsWith(QStringLiteral("5 of 5 files could not be converted.")),
                 qPrintable(box));
        // Only the first three failures are written out in the box.
        for (int k = 1; k <= 3; ++k)
            QVERIFY(box.contains(broken.at(k - 1) + QStringLiteral(":\r")));
        QVERIFY(!box.contains(broken.at(3) + QStringLiteral(":\r")));
        // The rest are counted: 5 listed minus 3 shown leaves "2 more files".
        QVERIFY2(box.endsWith(QStringLiteral("\r\rand 2 more files.")), qPrintable(box));
        // The details list every failure, including those left out of the box.
        for (const QString& path : broken)
            QVERIFY(m_dialogs.shown.first().details.contains(path + QStringLiteral(":\n")));
    }

    void outputFolderWithoutWritePermission() {
        // This test runs in one of three ways: as the unprivileged child, as a non-root user, or
        // as root relaunching itself as nobody.
        if (qEnvironmentVariableIsSet(kAsNobody)) {
            // The second half, run by the unprivileged user on the data the first half made.
            checkUnwritableOutputFolder(qEnvironmentVariable(kAsNobody));
            return;
        }
        makeTestPicture(source(QStringLiteral("cat.jpg")), 128, 96);
        if (::geteuid() != 0) {
            // For a non-root user, read and search permission without write is enough to make out
            // unwritable.
            QVERIFY(QFile::setPermissions(work(QStringLiteral("out")),
                                          QFile::ReadOwner | QFile::ExeOwner));
            checkUnwritableOutputFolder(m_work->path());
            return;
        }
        // Root writes anywhere, so the check runs again as nobody: the pictures readable, the
        // output folder root's own.
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::ExeOther;
        // Every folder from m_base down must be searchable by others, or nobody could even reach
        // the picture.
        for (const QString& path : {m_base.path(), m_work->path(), work(QStringLiteral("src")),
                                    work(QStringLiteral("out")), source(QStringLiteral("cat.jpg"))})
            QVERIFY(QFile::setPermissions(path, readable));
        QProcessEnvironment extra;
        // Tells the child which work folder to check.
        extra.insert(QString::fromLatin1(kAsNobody), m_work->path());
        // The second half's outcome is taken from the return value of runAsNobodyIfRoot.
        QVERIFY(runAsNobodyIfRoot(extra));
    }

    void noConverterAvailable() {
        prepare(pictures(2));
        const QString saved = testEnv().converterWorker;
        // testEnv() is shared, so its converterWorker is pointed at a missing path only for this
        // run and restored right after.
        testEnv().converterWorker = work(QStringLiteral("no-such-worker"));

        startConverting();

        testEnv().converterWorker = saved;
        // One box for the whole run, saying what is missing; no box per file.
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString box = withoutCounts(m_dialogs.shown.first().text);
        // One summary for the whole run names the missing converter instead of repeating it per
        // file, so p1.jpg appears nowhere in the box.
        QVERIFY2(box.startsWith(QStringLiteral("2 of 2 files could not be converted.\r\r"
                                               "Brindlewick's converter")),
                 qPrintable(box));
        QVERIFY(!box.contains(QStringLiteral("p1.jpg")));
        QVERIFY(!m_form->isBusy());
        // The bar is back to its idle caption.
        QCOMPARE(bar()->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(namesIn(work(QStringLiteral("out"))), QStringList());
    }

    void theTemporaryFolderIsNotNeeded_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        // /proc cannot be written even by root; "file" puts a plain file where the folder should
        // be.
        QTest::newRow("not writable, even for root") << "proc";
        QTest::newRow("a file, not a folder") << "file";
        QTest::newRow("full") << "full";
    }
    void theTemporaryFolderIsNotNeeded() {
        // Icons are made in memory and in their destination folder: a temporary folder nobody
        // can use changes nothing, and a full one is left as it was.
        QFETCH(QString, kind);
        // Only the "full" row mounts a 64 KiB tmpfs.
        const bool mounted = kind == QLatin1String("full");
        const QString temporary = kind == QLatin1String("proc") ? QStringLiteral("/proc")
                                                                : work(QStringLiteral("temporary"));
        if (mounted) {
            QVERIFY(QDir().mkpath(temporary));
            QProcess mount;
            mount.start(QStringLiteral("mount"),
                        {"-t", "tmpfs", "-o", "size=64k", "tmpfs", temporary});
            // Mounting needs root, so the row is skipped when the mount fails or takes over 10
            // seconds.
            if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
                QSKIP("mounting a folder needs root and a system that allows it");
        }
        // The guard unmounts on every way out, including a failing QCOMPARE, which returns early.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute(QStringLiteral("umount"), {temporary});
        });
        if (kind == QLatin1String("file"))
            writeFile(temporary, "not a folder");
        if (kind == QLatin1String("full")) {
            QFile filler(temporary + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // Writes 4 KiB blocks until a write or flush fails, which leaves the small tmpfs full.
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
        }
        const QByteArray saved = qgetenv("TMPDIR");
        // TMPDIR points at the unusable folder only for this run and is put back afterwards.
        qputenv("TMPDIR", QFile::encodeName(temporary));
        prepare(pictures(2));

        startConverting();

        qputenv("TMPDIR", saved);
        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        if (mounted) // and nothing was left there
            QCOMPARE(namesIn(temporary).size(), kind == QLatin1String("full") ? 1 : 0);
        QCOMPARE(namesIn(work(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("p1.ico"), QStringLiteral("p2.ico")}));
    }

    void severalConvertersKeepListOrderAndReportEveryFailure() {
        QStringList list = pictures(6);
        writeFile(source(QStringLiteral("bad1.jpg")), "not a picture");
        writeFile(source(QStringLiteral("bad2.jpg")), "not a picture either");
        // After the two inserts the list is p1, bad1, p2, p3, p4, bad2, p5, p6, so the two
        // failures sit between good pictures.
        list.insert(1, source(QStringLiteral("bad1.jpg")));
        list.insert(5, source(QStringLiteral("bad2.jpg")));
        prepare(list);
        QStringList shownAtStart;
        QList<int> started;
        // Records, at the start of each picture, its list position and the bar's caption at that
        // moment.
        connect(m_form.get(), &MainPanel::pictureStarted, this, [&](int position) {
            started << position;
            shownAtStart << bar()->text();
        });

        startConverting();

        // Positions 1 to 8 in order, even when several converters run at once.
        QCOMPARE(started, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QStringList expected;
        for (const QString& path : list)
            expected << QStringLiteral("Processing: ") + QFileInfo(path).fileName();
        QCOMPARE(shownAtStart, expected);
        const QString box = withoutCounts(m_dialogs.shown.first().text);
        QVERIFY2(box.startsWith(QStringLiteral("2 of 8 files could not be converted.")),
                 qPrintable(box));
        QVERIFY(box.contains(source(QStringLiteral("bad1.jpg")) + QStringLiteral(":\r")));
        QVERIFY(box.contains(source(QStringLiteral("bad2.jpg")) + QStringLiteral(":\r")));
        // All six good pictures still became icons.
        QCOMPARE(namesIn(work(QStringLiteral("out"))).size(), 6);
    }

    void busyStaysBusyWhileAFolderIsAddedDuringARun() {
        // A converter that holds its answers, so that the run stays open while the user adds
        // a folder and then tries to clear the list and delete an entry.
        FakeConverter converter;
        // Answers are held until answerAll, so the run stays open as long as the test needs it.
        converter.holdAnswers(true);
        m_form->useConverter(&converter);
        // One At A Time, so only one picture is waiting on the converter at any moment.
        setFlag(QStringLiteral("One At A Time"), true);
        const QStringList listed = pictures(3);
        QVERIFY(QDir().mkpath(work(QStringLiteral("more"))));
        makeTestPicture(work(QStringLiteral("more/extra.jpg")), 64, 48);
        // Scripted answers for adding a folder: "jpg" for the text prompt and the folder "more"
        // for the browse.
        m_dialogs.inputAnswers << QStringLiteral("jpg");
        m_dialogs.browseResults << work(QStringLiteral("more"));
        prepare(listed);
        // Shown so the key press below reaches the view.
        m_form->show();
        auto* view = m_form->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
        QStringList duringRun;
        // The first picture is answered once the folder's search has ended and the user has
        // tried to clear and delete.
        connect(m_form.get(), &MainPanel::folderSearchFinished, this, [&] {
            // Tries to clear the list (PushButton6) and to delete its first row while the run is
            // open; the checks below expect the list to be left untouched.
            m_form->findChild<QPushButton*>(QStringLiteral("PushButton6"))->click();
            view->setCurrentIndex(view->model()->index(0, 0));
            QTest::keyClick(view, Qt::Key_Delete);
            duringRun = m_form->fileList().entries();
            // Deferred to the event loop, so the answers arrive after this handler has returned.
            QTimer::singleShot(0, &converter, [&] { converter.answerAll(); });
        });
        connect(m_form.get(), &MainPanel::pictureStarted, this, [&](int position) {
            if (position == 1)
                m_form->findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
            else
                QTimer::singleShot(0, &converter, [&] { converter.answerAll(); });
        });

        startConverting();

        // Detached before the local converter goes out of scope, because the panel lives on until
        // cleanup.
        m_form->useConverter(nullptr);
        // The folder's picture was added; nothing was cleared or deleted under the run.
        QCOMPARE(duringRun, listed + QStringList{work(QStringLiteral("more/extra.jpg"))});
        QCOMPARE(m_form->fileList().entries(), duringRun);
        QCOMPARE(withoutCounts(m_dialogs.messages()), QStringList{kDone});
        // Each listed picture was converted once, the one added during the run not at all.
        QCOMPARE(converter.submissions().size(), 3);
        QCOMPARE(namesIn(work(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("p1.ico"), QStringLiteral("p2.ico"),
                              QStringLiteral("p3.ico")}));
    }

    void stopFinishesThePictureInHand_data() {
        QTest::addColumn<bool>("oneAtATime");
        QTest::newRow("one at a time") << true;
        QTest::newRow("every core") << false;
    }
    void stopFinishesThePictureInHand() {
        QFETCH(bool, oneAtATime);
        setFlag(QStringLiteral("One At A Time"), oneAtATime);
        prepare(pictures(6));
        connect(m_form.get(), &MainPanel::pictureStarted, this, [&](int position) {
            // Stop is requested as the third picture starts. That picture is finished, and none
            // after it is started, whether converters run one at a time or on every core.
            if (position == 3)
                m_form->stopConverting();
        });

        startConverting();

        QCOMPARE(namesIn(work(QStringLiteral("out"))),
                 (QStringList{QStringLiteral("p1.ico"), QStringLiteral("p2.ico"),
                              QStringLiteral("p3.ico")}));
        // The third icon is complete, not cut short.
        QCOMPARE(iconPictureSizes(output(QStringLiteral("p3.ico"))), QList<QSize>{QSize(32, 24)});
        QCOMPARE(withoutCounts(m_dialogs.messages()),
                 QStringList{QStringLiteral("Stopped: 3 of 6 files were converted.")});
        QVERIFY(!m_form->isBusy());
        QVERIFY(!m_form->isConverting());
    }

    void closingDuringARunEndsAtOnce() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets this test's work folder, where it writes its pictures, its icons and the
        // "closing" marker.
        env.insert(QString::fromLatin1(kCloseDuringRun), m_work->path());
        child.setProcessEnvironment(env);
        // Merged channels, so everything the child printed goes into the failure messages below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Up to two minutes for four large conversions and the close.
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        // The program ended through the window's close, in the middle of the run.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 said.constData());
        QFile closing(work(QStringLiteral("closing")));
        QVERIFY2(closing.open(QIODevice::ReadOnly), said.constData());
        // The marker shows that the close came while the second picture was converting.
        QCOMPARE(closing.readAll(), QByteArray("closing"));
        // No half-written icon and no temporary file is left behind.
        QTRY_VERIFY_WITH_TIMEOUT(!processRunningWith(work(QStringLiteral("src"))), 60000);
        for (const QString& name : namesIn(work(QStringLiteral("out"))))
            QVERIFY2(name.endsWith(QStringLiteral(".ico")) &&
                         !iconPictureSizes(output(name)).isEmpty(),
                     qPrintable(name));
    }
};

// Works on a work folder prepared elsewhere, holding src/cat.jpg and out. It runs either in this
// process or in the unprivileged child, so it builds every path from folder rather than from
// m_work.
void TestConversion::checkUnwritableOutputFolder(const QString& folder) {
    const QString cat = folder + QStringLiteral("/src/cat.jpg");
    m_form->fileList().appendPath(cat);
    setText(1, folder + QStringLiteral("/out"));
    chooseSize(3);

    startConverting();

    QCOMPARE(m_dialogs.shown.size(), 1);
    const QString box = withoutCounts(m_dialogs.shown.first().text);
    // The whole box is matched, including the system's wording for the denied write ("Permission
    // denied").
    QVERIFY2(box == QStringLiteral("1 of 1 file could not be converted.\r\r") + cat +
                        QStringLiteral(":\rthe icon cannot be written in that folder: "
                                       "Permission denied"),
             qPrintable(box));
    // No icon and no partial file was left behind.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/out/cat.ico")));
}

// Run as a child by closingDuringARunEndsAtOnce: starts converting several large pictures with
// every core and closes the window while the second one converts. Closing ends the program, so
// returning from here is a failure.
static int closeDuringRun(const QString& folder) {
    // Runs without the test framework. Its only outputs are the "closing" marker and how the
    // process ends.
    FakeDialogs dialogs;
    // The real exit is used so that closing the window actually ends this process instead of
    // returning through the test environment.
    testEnv().exitProgram = Environment::real().exitProgram;
    MainPanel form(dialogs, testEnv());
    // Four 3000 x 2000 pictures, so the run is still going when the second one starts.
    for (int k = 1; k <= 4; ++k) {
        const QString big = folder + QStringLiteral("/src/big%1.jpg").arg(k);
        makeTestPicture(big, 3000, 2000);
        form.fileList().appendPath(big);
    }
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(folder + QStringLiteral("/out"));
    // Option3 limits the icons to 32 pixels.
    form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option3")), true);
    form.show();
    QObject::connect(&form, &MainPanel::pictureStarted, &form, [&](int position) {
        if (position != 2)
            return;
        // The marker is written and closed before form.close(), since the close ends the process.
        QFile closing(folder + QStringLiteral("/closing"));
        if (closing.open(QIODevice::WriteOnly))
            closing.write("closing");
        closing.close();
        form.close();
    });
    // Posted, so the click happens once QApplication::exec is running the event loop.
    QTimer::singleShot(
        0, &form, [&] { form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click(); });
    QApplication::exec();
    // Only reached if closing did not end the program; the parent expects exit code 0 and so
    // treats 3 as a failure.
    return 3;
}

int main(int argc, char* argv[]) {
    // The QApplication is built first, so both the child path and the test path have one.
    QApplication app(argc, argv);
    // Child mode for closingDuringARunEndsAtOnce; it never enters the test suite.
    if (qEnvironmentVariableIsSet(kCloseDuringRun))
        return closeDuringRun(qEnvironmentVariable(kCloseDuringRun));
    TestConversion test;
    // Sets the source path that QtTest uses to locate test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_conversion.moc"
