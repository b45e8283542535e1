/*
 * Table-driven checks of the text helpers that split a path into folder and name, drop an
 * extension and collapse slashes, and of the checks that ask the file system whether a path is a
 * file or a folder. Each data slot fills rows that QtTest feeds one at a time to the slot of the
 * same name without "_data", which reads them back with QFETCH under the column names. The
 * reachability check may start a second copy of this program as an unprivileged user and hand it a
 * folder through an environment variable.
 */
#include "AsNobody.h"
#include "TestSupport.h"

#include "fs/PathHelpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// Set in the copy of this program that re-runs one check as an unprivileged user.
const char* const kUnreachableFolderVariable = "BRINDLEWICK_UNREACHABLE_FOLDER";

// Creates the file at path, or empties it if it exists; the path is printed when it cannot be
// opened for writing.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}
} // namespace

class TestPathHelpers : public QObject {
    Q_OBJECT

    void addTextColumns() {
        // Columns shared by the data slots whose rows give one input text and the text expected
        // from it; the QFETCH names in the test slots must match them.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
    }

private slots:
    // QtTest calls init before each test function, so each one starts from cleared settings.
    void init() { clearSettings(); }

    void fileName_data() {
        addTextColumns();
        // The name is whatever follows the last slash, so a path ending in a slash gives an empty
        // name and a backslash stays inside the name.
        QTest::newRow("full path") << "/home/ann/Pictures/cat.jpg"
                                   << "cat.jpg";
        QTest::newRow("bare name") << "cat.jpg"
                                   << "cat.jpg";
        QTest::newRow("folder") << "/home/ann/Pictures/"
                                << "";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("network-like") << "//srv/x"
                                      << "x";
        QTest::newRow("backslash in a name") << R"(/home/ann/a\b.jpg)"
                                             << R"(a\b.jpg)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileName() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(fileNamePart(input), expected);
    }

    void folder_data() {
        addTextColumns();
        // The folder keeps everything up to and including the last slash, so root stays "/" and a
        // text with no slash has an empty folder.
        QTest::newRow("full path") << "/home/ann/Pictures/cat.jpg"
                                   << "/home/ann/Pictures/";
        QTest::newRow("bare name") << "cat.jpg"
                                   << "";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("network-like") << "//srv/x"
                                      << "//srv/";
        QTest::newRow("backslash in a name") << R"(/home/ann/a\b.jpg)"
                                             << "/home/ann/";
        QTest::newRow("backslash only") << R"(a\b.jpg)"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void folder() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(folderPart(input), expected);
    }

    // Works on a bare name, so the path syntax plays no part.
    void stripExtension_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The last dot and what follows it go, except a dot at the very start: ".jpg" stays whole,
        // while "photo." loses only its dot.
        QTest::newRow("one extension") << "cat.jpg"
                                       << "cat";
        QTest::newRow("two dots") << "my.cat.jpg"
                                  << "my.cat";
        QTest::newRow("no dot") << "photo"
                                << "photo";
        QTest::newRow("trailing dot") << "photo."
                                      << "photo";
        QTest::newRow("dot file") << ".jpg"
                                  << ".jpg";
        QTest::newRow("one letter") << "a.jpg"
                                    << "a";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("backslash in a name") << R"(a\b.jpg)"
                                             << R"(a\b)";
    }
    void stripExtension() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(withoutExtension(input), expected);
    }

    void normalizeBackslashes_data() {
        addTextColumns();
        // A leading run of slashes becomes one slash, as "///" gives "/"; elsewhere each pair
        // becomes one, so "/a///b.ico" gives "/a//b.ico" and a run of five leaves three.
        QTest::newRow("doubled") << "/home/ann//cat.ico"
                                 << "/home/ann/cat.ico";
        QTest::newRow("clean") << "/home/ann/cat.ico"
                               << "/home/ann/cat.ico";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("network-like") << "//srv/x"
                                      << "/srv/x";
        QTest::newRow("three leading") << "///srv/a.ico"
                                       << "/srv/a.ico";
        QTest::newRow("only three") << "///"
                                    << "/";
        QTest::newRow("root joined with a name") << "//a.jpg"
                                                 << "/a.jpg";
        QTest::newRow("run of three") << "/a///b.ico"
                                      << "/a//b.ico";
        QTest::newRow("run of five") << "a/////b"
                                     << "a///b";
        QTest::newRow("relative") << "a//b"
                                  << "a/b";
        QTest::newRow("backslashes are name characters") << R"(/home/a\\b.ico)"
                                                         << R"(/home/a\\b.ico)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizeBackslashes() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(collapseSlashes(input), expected);
    }

    void textHelpersDefaultToTheNativeSyntax() {
        // Only the text is passed, and a backslash stays inside a name, so the folder of
        // "/a\b/c.jpg" is "/a\b/".
        QCOMPARE(fileNamePart(R"(/a\b/c.jpg)"), QStringLiteral("c.jpg"));
        QCOMPARE(folderPart(R"(/a\b/c.jpg)"), QStringLiteral(R"(/a\b/)"));
        QCOMPARE(collapseSlashes("//x//y"), QStringLiteral("/x/y"));
    }

    void presence_data() {
        QTest::addColumn<QString>("entry"); // relative to a fresh folder
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("folder");
        // fileIsPresent is true for any entry that exists, folders included, while folderIsPresent
        // is true only for folders; links count as their targets, so a dangling link is absent to
        // both.
        QTest::newRow("file") << "pic.jpg" << true << false;
        QTest::newRow("folder") << "sub" << true << true;
        QTest::newRow("folder with separator") << "sub/" << true << true;
        QTest::newRow("missing") << "nothing.jpg" << false << false;
        QTest::newRow("inside a missing folder") << "nowhere/pic.jpg" << false << false;
        QTest::newRow("through a file") << "pic.jpg/x" << false << false;
        QTest::newRow("link to a file") << "link-to-pic" << true << false;
        QTest::newRow("link to a folder") << "link-to-sub" << true << true;
        QTest::newRow("dangling link") << "dangling" << false << false;
        QTest::newRow("name with a backslash") << R"(a\b.jpg)" << true << false;
    }
    void presence() {
        QFETCH(QString, entry);
        QFETCH(bool, file);
        QFETCH(bool, folder);
        // Each row builds its own folder, removed when dir goes out of scope: a file, a folder,
        // links to each, a link to a name never created, and a file whose name holds a backslash.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        touch(dir.filePath("pic.jpg"));
        touch(dir.filePath(R"(a\b.jpg)"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QFile::link(dir.filePath("pic.jpg"), dir.filePath("link-to-pic")));
        QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("link-to-sub")));
        QVERIFY(QFile::link(dir.filePath("gone.jpg"), dir.filePath("dangling")));
        QCOMPARE(fileIsPresent(dir.filePath(entry)), file);
        QCOMPARE(folderIsPresent(dir.filePath(entry)), folder);
    }

    void emptyTextIsNeitherFileNorFolder() {
        QVERIFY(!fileIsPresent(QString()));
        QVERIFY(!folderIsPresent(QString()));
    }

    // An entry in a folder the user may not enter cannot be asked about: it counts as absent.
    void entriesTheUserCannotReachAreAbsent() {
        // Set only in the child copy started below; its value is the folder that copy must fail to
        // reach.
        const QString unreachable = qEnvironmentVariable(kUnreachableFolderVariable);
        if (!unreachable.isEmpty()) { // the unprivileged copy of this program
            QVERIFY(getuid() != 0);
            QVERIFY(!fileIsPresent(unreachable + "/pic.jpg"));
            QVERIFY(!folderIsPresent(unreachable + "/sub"));
            return;
        }
        QTemporaryDir dir; // mode 0700, owned by whoever runs the tests
        QVERIFY(dir.isValid());
        touch(dir.filePath("pic.jpg"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // Both entries are shown present first, so a false answer later comes from the missing
        // permission rather than a missing entry.
        QVERIFY(fileIsPresent(dir.filePath("pic.jpg")));
        QVERIFY(folderIsPresent(dir.filePath("sub")));
        // A user other than root is stopped by a folder with no permissions, so the check can run
        // in this process.
        if (getuid() != 0) {
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions()));
            const bool file = fileIsPresent(dir.filePath("pic.jpg"));
            const bool folder = folderIsPresent(dir.filePath("sub"));
            // Owner permissions are restored before the results are verified, because a failing
            // QVERIFY returns at once and the folder must still be removable when dir is
            // destroyed.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
            QVERIFY(!file);
            QVERIFY(!folder);
            return;
        }
        // Root reaches everything, so the check runs again as nobody.
        QProcessEnvironment extra;
        // The child gets the path of this root-owned 0700 folder, which an unprivileged user
        // cannot enter; dir keeps the folder until runAsNobodyIfRoot has returned.
        extra.insert(kUnreachableFolderVariable, dir.path());
        QVERIFY(runAsNobodyIfRoot(extra));
    }
};

// Runs the slots under a QCoreApplication with no GUI; the moc file supplies the Q_OBJECT code for
// the class defined in this source.
QTEST_GUILESS_MAIN(TestPathHelpers)
#include "test_pathhelpers.moc"
