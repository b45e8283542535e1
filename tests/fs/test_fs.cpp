/*
 * Tests the Linux file-system layer behind adding folders of pictures. It covers the attribute
 * word built from a path's status, wildcard matching on raw name bytes, single-folder listing,
 * natural name order and the recognition of kernel file systems. It also covers the breadth-first
 * FolderWalk: its order, which folders it skips, its errors and cancelling, and the event-loop
 * stretches in which it runs. init gives every test a fresh ScratchTree and FakeDialogs; cleanup
 * requires that no dialog was shown, so a test that expects a message clears m_dialogs.shown
 * itself. The walk helpers pass absolute start paths and turn reported paths back into
 * tree-relative "A/B/" strings.
 */
#include "AsNobody.h"
#include "TestSupport.h"
#include "TreeBuilder.h"
#include "TreeWalk.h"

#include "FakeDialogs.h"
#include "app/DesignedNames.h"
#include "fs/Attributes.h"
#include "fs/FileListing.h"
#include "fs/FolderWalk.h"
#include "fs/KernelFileSystems.h"
#include "fs/NaturalOrder.h"
#include "platform/PathBytes.h"
#include "platform/RuntimeError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class TestFs : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> m_tree;
    // Replaced in init and checked empty in cleanup, so a test that expects a dialog must clear
    // shown before it ends.
    FakeDialogs m_dialogs;
    // The walk's error box as the program shows it.
    const StepNumbers<WalkStep> m_walkSteps = DesignedNames::folderWalkSteps();

    // The folders a walk from the start folders reports, in its order.
    QStringList walk(const QStringList& relativeStarts) {
        // Starts are made absolute for the walk and the results made relative again, so the data
        // rows can use short tree paths.
        QStringList starts;
        for (const QString& start : relativeStarts)
            starts << m_tree->path(start);
        return relative(walkedFolders(starts));
    }
    QStringList walkedFolders(const QStringList& starts) {
        // The file list in each report is ignored; only which folders are reported, and in what
        // order, matters to these tests.
        QStringList folders;
        walkFolderTrees(starts, QStringLiteral("*.*"), m_dialogs, m_walkSteps,
                        [&](const QString& folder, const QStringList&) { folders << folder; });
        return folders;
    }
    // The files a walk from the start folders lists, relative to the tree.
    QStringList files(const QStringList& relativeStarts, const QString& pattern) {
        QStringList starts;
        for (const QString& start : relativeStarts)
            starts << m_tree->path(start);
        // picturesInTree returns absolute file paths in walk order, turned tree-relative here.
        return relative(picturesInTree(starts, pattern, m_dialogs));
    }
    // Paths relative to the tree, "A/B/" style.
    QStringList relative(const QStringList& folders) const {
        QStringList result;
        // Drops the root and the one separator after it: root/A/B/ becomes A/B/, and the root
        // reported with its trailing separator becomes an empty string.
        for (const QString& f : folders)
            result << f.mid(m_tree->root().size() + 1);
        return result;
    }

private slots:
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        // A new tree for each test, so files, links and modes left by one test never reach the
        // next.
        m_tree = std::make_unique<ScratchTree>();
        QVERIFY(m_tree->built());
    }
    void cleanup() {
        // Every test must end with no dialog shown, unless it cleared them itself.
        QCOMPARE(m_dialogs.messages(), QStringList());
        m_tree.reset();
    }

    // Depth is no limit: a picture 100 folders down, its path far longer than the system's
    // longest path, is found like any other.
    void aPictureFarBelowThePathLimitIsFound() {
        // Each level adds 47 bytes, a '/' and 46 letters, so 100 levels add 4700 bytes; the
        // QVERIFY below confirms the total passes PATH_MAX.
        const QByteArray level(46, 'd');
        const QString top = m_tree->path(QStringLiteral("deep"));
        QCOMPARE(::mkdir(QFile::encodeName(top).constData(), 0755), 0);
        // Removal starts from a descriptor for the top folder, since the full paths below it are
        // too long to pass to the system.
        const auto removeAll = qScopeGuard([&] {
            removeEverythingBelow(
                ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY));
        });
        const int start = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(start >= 0);
        // makeDeepFolders works from descriptors, so no call here names the long path; what it
        // returns must be a valid descriptor for the deepest folder.
        const int folder = makeDeepFolders(start, level, 100);
        ::close(start);
        QVERIFY(folder >= 0);
        QByteArray expected = QFile::encodeName(top);
        for (int depth = 0; depth < 100; ++depth)
            expected += '/' + level;
        // openat creates the picture relative to the deepest folder's descriptor, without its full
        // path; O_EXCL fails if the file is already there.
        const int picture = ::openat(folder, "far.jpg", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ::close(folder);
        QVERIFY(picture >= 0);
        QCOMPARE(::write(picture, "x", 1), ssize_t(1));
        ::close(picture);
        expected += "/far.jpg";
        QVERIFY(expected.size() > PATH_MAX);

        // Only the walk builds the full path; pathFromBytes turns the expected bytes into the same
        // string form the walk returns.
        QCOMPARE(picturesInTree({top}, QStringLiteral("*.jpg"), m_dialogs),
                 QStringList{pathFromBytes(expected)});
    }

    // ---- the attribute word ------------------------------------------------------------

    void attributeWord_data() {
        // The word adds bits: 1 read-only, 2 a dot-name, 16 a folder, 32 a regular file, 1024 a
        // link. A dot-link to a file is 1024 + 2 + 32 = 1058, a dangling link carries only 1024
        // and a fifo nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("file") << "plain.jpg" << 32;
        QTest::newRow("read-only file") << "locked.jpg" << 33;
        QTest::newRow("dot-file") << ".hidden.jpg" << 34;
        QTest::newRow("read-only dot-file") << ".locked.jpg" << 35;
        QTest::newRow("folder") << "folder" << 16;
        QTest::newRow("dot-folder") << ".dotfolder" << 18;
        QTest::newRow("read-only folder") << "readonly folder" << 17;
        QTest::newRow("link to a file") << "link to file" << (1024 | 32);
        QTest::newRow("link to a folder") << "link to folder" << (1024 | 16);
        QTest::newRow("dot-link to a file") << ".link" << (1024 | 2 | 32);
        QTest::newRow("link leading nowhere") << "dangling" << 1024;
        QTest::newRow("fifo") << "fifo" << 0;
    }
    void attributeWord() {
        QFETCH(QString, name);
        QFETCH(int, expected);
        // Every row builds the full set of entries and then looks up only its own name.
        m_tree->file(QStringLiteral("plain.jpg"));
        m_tree->file(QStringLiteral("locked.jpg"), 0444);
        m_tree->file(QStringLiteral(".hidden.jpg"));
        m_tree->file(QStringLiteral(".locked.jpg"), 0444);
        m_tree->folder(QStringLiteral("folder"));
        m_tree->folder(QStringLiteral(".dotfolder"));
        m_tree->folder(QStringLiteral("readonly folder"), 0555);
        m_tree->link(QStringLiteral("link to file"), m_tree->path(QStringLiteral("plain.jpg")));
        m_tree->link(QStringLiteral("link to folder"), m_tree->path(QStringLiteral("folder")));
        // A relative target resolves beside the link, so .link leads to plain.jpg.
        m_tree->link(QStringLiteral(".link"), QStringLiteral("plain.jpg"));
        m_tree->link(QStringLiteral("dangling"), m_tree->path(QStringLiteral("gone")));
        m_tree->fifo(QStringLiteral("fifo"));

        const PathStatus status = lookUpPath(m_tree->path(name));
        QVERIFY(status.exists);
        QCOMPARE(status.attributes, expected);
        // A trailing separator names the same entry.
        QCOMPARE(lookUpPath(m_tree->path(name) + QLatin1Char('/')).attributes,
                 name.contains(QLatin1String("folder")) ? expected : status.attributes);
    }

    void nothingThereHasNoAttributes() {
        // A missing path reports exists as false and is neither a folder nor a regular file.
        const PathStatus status = lookUpPath(m_tree->path(QStringLiteral("missing")));
        QVERIFY(!status.exists);
        QVERIFY(!status.isFolder);
        QVERIFY(!status.isRegularFile);
    }

    // ---- wildcard listing --------------------------------------------------------------

    void wildcard_data() {
        // Matching ignores case, non-ASCII letters included, and works on the name's bytes. '*.*'
        // matches a name with no dot, brackets are plain characters, and '?' takes exactly one
        // character: a whole UTF-8 letter or a single byte that is not valid UTF-8.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("upper-case extension") << "photo.JPG"
                                              << "*.jpg" << true;
        QTest::newRow("lower-case extension") << "photo.jpg"
                                              << "*.JPG" << true;
        QTest::newRow("longer extension") << "photo.jpeg"
                                          << "*.jpg" << false;
        QTest::newRow("extension inside") << "photo.jpg.txt"
                                          << "*.jpg" << false;
        QTest::newRow("two extensions") << "photo.txt.jpg"
                                        << "*.jpg" << true;
        QTest::newRow("*.* without a dot") << "README"
                                           << "*.*" << true;
        QTest::newRow("* without a dot") << "README"
                                         << "*" << true;
        QTest::newRow("? one character") << "x.jpg"
                                         << "?.jpg" << true;
        QTest::newRow("? not two") << "xy.jpg"
                                   << "?.jpg" << false;
        QTest::newRow("? not none") << ".jpg"
                                    << "?.jpg" << false;
        QTest::newRow("non-ASCII in any case") << "ÄRGER.txt"
                                               << "ärger.*" << true;
        QTest::newRow("brackets are plain") << "a[1].jpg"
                                            << "a[1].*" << true;
        // '*' retries: in aXbYb it first stops before the first b, fails at the next character,
        // then stretches to the final b.
        QTest::newRow("star goes back") << "aXbYb"
                                        << "a*b" << true;
        // aXbYc never ends in b, so no stretch of '*' can match.
        QTest::newRow("star needs the end") << "aXbYc"
                                            << "a*b" << false;
        QTest::newRow("empty pattern") << "a"
                                       << "" << false;
        // pathFromBytes keeps the lone byte 0xE9, which is not UTF-8, so the name's bytes survive
        // into the match.
        QTest::newRow("a stray byte, extension in another case")
            << pathFromBytes("caf\xe9.JPG") << "*.jpg" << true;
        QTest::newRow("? takes one stray byte")
            << pathFromBytes("caf\xe9.jpg") << "caf?.jpg" << true;
        QTest::newRow("? takes one character, not one byte") << "café.jpg"
                                                             << "caf?.jpg" << true;
    }
    void wildcard() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        // As the walk and the listing match them: the name's bytes as the folder gives them.
        QCOMPARE(WildcardPattern(pattern).matches(QByteArrayView(pathToBytes(name))), matches);
    }

    void listingAFolder_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        // Every name here is a regular file or a link to one; hidden and read-only files are
        // included.
        const QStringList pictures{QStringLiteral("a.jpg"),           QStringLiteral("B.JPG"),
                                   QStringLiteral(".hidden.jpg"),     QStringLiteral("locked.jpg"),
                                   QStringLiteral("with space.jpg"),  QStringLiteral("ünïcödé.jpg"),
                                   QStringLiteral("back\\slash.jpg"), QStringLiteral("what?.jpg"),
                                   QStringLiteral("star*.jpg"),       QStringLiteral("link.jpg")};
        QTest::newRow("*.jpg") << "*.jpg" << pictures;
        // '*.*' and '*' list the same names, noext without a dot among them.
        QTest::newRow("*.*") << "*.*"
                             << pictures +
                                    QStringList{QStringLiteral("noext"), QStringLiteral("c.txt")};
        QTest::newRow("*") << "*"
                           << pictures +
                                  QStringList{QStringLiteral("noext"), QStringLiteral("c.txt")};
        QTest::newRow("*.txt") << "*.txt" << QStringList{QStringLiteral("c.txt")};
        QTest::newRow("nothing matches") << "*.doc" << QStringList();
    }
    void listingAFolder() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // '?', '*' and '\\' are plain characters in these file names, not patterns.
        for (const char* name : {"a.jpg", "B.JPG", ".hidden.jpg", "with space.jpg", "ünïcödé.jpg",
                                 "back\\slash.jpg", "what?.jpg", "star*.jpg", "noext", "c.txt"})
            m_tree->file(QString::fromUtf8(name));
        m_tree->file(QStringLiteral("locked.jpg"), 0444);
        // sub.jpg matches *.jpg by name but is a folder and not listed; the dangling link, the
        // link to a folder and the fifo are left out as well.
        m_tree->folder(QStringLiteral("sub.jpg"));
        m_tree->folder(QStringLiteral("sub.jpg/inner.jpg"));
        m_tree->link(QStringLiteral("link.jpg"), QStringLiteral("a.jpg"));
        m_tree->link(QStringLiteral("dangling.jpg"), QStringLiteral("gone.jpg"));
        m_tree->link(QStringLiteral("folderlink.jpg"), QStringLiteral("sub.jpg"));
        m_tree->fifo(QStringLiteral("fifo.jpg"));

        const QStringList names = filesInFolder(m_tree->root(), pattern);
        // Set equality together with equal size rules out any name listed twice.
        QCOMPARE(asSet(names), asSet(expected));
        QCOMPARE(names.size(), expected.size());
        // In the order the folder lists them, not sorted.
        QStringList listed =
            QDir(m_tree->root())
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        listed.removeIf([&](const QString& n) { return !expected.contains(n); });
        QCOMPARE(names, listed);
        // With or without the trailing separator.
        QCOMPARE(filesInFolder(m_tree->root() + QLatin1Char('/'), pattern), names);
    }

    void foldersWithoutFilesListNothing_data() {
        QTest::addColumn<QString>("folder");
        // All three give an empty list rather than an error.
        QTest::newRow("empty folder") << "empty";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("a file, not a folder") << "file.jpg";
    }
    void foldersWithoutFilesListNothing() {
        QFETCH(QString, folder);
        m_tree->folder(QStringLiteral("empty"));
        m_tree->file(QStringLiteral("file.jpg"));
        QCOMPARE(filesInFolder(m_tree->path(folder), QStringLiteral("*.*")), QStringList());
    }

    void unreadableFolderListsNothing() {
        // When runAsNobodyIfRoot returns true, this run ends here.
        if (runAsNobodyIfRoot())
            return;
        const QString closed = m_tree->folder(QStringLiteral("closed"));
        m_tree->file(QStringLiteral("closed/a.jpg"));
        // Readable at first, so the later empty result comes from the mode alone.
        QCOMPARE(filesInFolder(closed, QStringLiteral("*.*")), QStringList{"a.jpg"});
        m_tree->setMode(closed, 0);
        // Only a folder this user really cannot read proves anything.
        QVERIFY(::access(pathToBytes(closed).constData(), R_OK) != 0);
        const QStringList names = filesInFolder(closed, QStringLiteral("*.*"));
        // The mode is restored before comparing, since a failed QCOMPARE returns at once and would
        // leave the folder unreadable when the tree is removed.
        m_tree->setMode(closed, 0755);
        QCOMPARE(names, QStringList());
    }

    // ---- natural name order and the kernel's file systems -------------------------------

    // Each row's first name comes strictly before its second.
    void naturalNameOrder_data() {
        // Runs of digits compare by value and letters ignore case; names that still tie fall back
        // first to fewer leading zeros, then to byte order.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("2 before 10, whatever the case") << QByteArray("a2") << QByteArray("A10");
        QTest::newRow("a number before the next letter") << QByteArray("A10") << QByteArray("b");
        QTest::newRow("IMG_9 before IMG_10") << QByteArray("IMG_9") << QByteArray("IMG_10");
        QTest::newRow("case does not order letters")
            << QByteArray("apple.jpg") << QByteArray("Banana.jpg");
        QTest::newRow("non-ASCII letters fold too")
            << QByteArray("\xc3\xa4pfel 2") << QByteArray("\xc3\x84PFEL 10");
        // Equal when case is ignored, so byte order decides: 'P' is 0x50 and 'p' is 0x70.
        QTest::newRow("equal but for case: by bytes") << QByteArray("PHOTO") << QByteArray("photo");
        // 7 and 007 are equal in value; IMG_7 has fewer zeros and comes first.
        QTest::newRow("equal but for zeros: fewer first")
            << QByteArray("IMG_7.jpg") << QByteArray("IMG_007.jpg");
        // Value decides first: 1 < 2, so the leading zeros of 001 cannot push it after IMG_2.
        QTest::newRow("zeros do not outweigh the value")
            << QByteArray("IMG_001") << QByteArray("IMG_2");
        // 01 and 1 tie by value, then b1 against b2 differs at 1 < 2, and that decides before the
        // zeros are counted.
        QTest::newRow("the first difference decides before zeros")
            << QByteArray("a01b1") << QByteArray("a1b2");
        QTest::newRow("digits before letters") << QByteArray("x1") << QByteArray("xa");
        QTest::newRow("a prefix first") << QByteArray("scan") << QByteArray("scan 1");
        // 23 nines against a 24-digit number, both past any 64-bit integer, yet the smaller value
        // still comes first.
        QTest::newRow("numbers longer than any integer")
            << QByteArray("p99999999999999999999999") << QByteArray("p100000000000000000000000");
        QTest::newRow("stray bytes, numbers after them")
            << QByteArray("caf\xe9 9.jpg") << QByteArray("caf\xe9 10.jpg");
        // The two-byte UTF-8 é, C3 A9, against the lone byte E9: the UTF-8 form comes first.
        QTest::newRow("a stray byte against its letter")
            << QByteArray("caf\xc3\xa9.jpg") << QByteArray("caf\xe9.jpg");
    }
    void naturalNameOrder() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        // The three checks prove a strict order: true one way, false the other, and no name before
        // itself.
        QVERIFY(NaturalName(first) < NaturalName(second));
        QVERIFY(!(NaturalName(second) < NaturalName(first)));
        QVERIFY(!(NaturalName(first) < NaturalName(first)));
        // Sorting agrees, from either starting order.
        std::vector<NaturalName> names{NaturalName(second), NaturalName(first)};
        sortNaturally(names);
        QCOMPARE(names.front().name(), first);
    }

    void kernelFileSystemTypes_data() {
        // Kernel file systems are recognised by magic number. tmpfs and ramfs count only when the
        // mount is named devtmpfs, and ext4 never counts, whatever its mount is called.
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("mountType");
        QTest::addColumn<bool>("kernel");
        QTest::newRow("proc") << uint(PROC_SUPER_MAGIC) << QByteArray("proc") << true;
        QTest::newRow("sysfs") << uint(SYSFS_MAGIC) << QByteArray("sysfs") << true;
        QTest::newRow("devpts") << uint(DEVPTS_SUPER_MAGIC) << QByteArray("devpts") << true;
        QTest::newRow("cgroup2") << uint(CGROUP2_SUPER_MAGIC) << QByteArray("cgroup2") << true;
        QTest::newRow("tmpfs") << uint(TMPFS_MAGIC) << QByteArray("tmpfs") << false;
        QTest::newRow("tmpfs, mount unknown") << uint(TMPFS_MAGIC) << QByteArray() << false;
        QTest::newRow("devtmpfs as tmpfs") << uint(TMPFS_MAGIC) << QByteArray("devtmpfs") << true;
        QTest::newRow("devtmpfs as ramfs") << uint(RAMFS_MAGIC) << QByteArray("devtmpfs") << true;
        QTest::newRow("ext4") << uint(EXT4_SUPER_MAGIC) << QByteArray("ext4") << false;
        QTest::newRow("ext4, whatever its mount is called")
            << uint(EXT4_SUPER_MAGIC) << QByteArray("devtmpfs") << false;
    }
    void kernelFileSystemTypes() {
        QFETCH(uint, type);
        QFETCH(QByteArray, mountType);
        QFETCH(bool, kernel);
        // A null mount type is passed as nullptr, the case where the mount's name is unknown.
        QCOMPARE(isKernelFileSystemType(type, mountType.isNull() ? nullptr : mountType.constData()),
                 kernel);
    }

    // Links to /proc, /sys and / beside real pictures: only the pictures are listed, each once,
    // and the walk ends by itself: the kernel's file systems are not entered, nor is / (it holds
    // this tree). Should it go through / after all, it is cancelled once it has read every
    // folder as deep as this tree lies below /, rather than cross the whole machine.
    void linksToTheSystemListOnlyThePictures() {
        // An extension of this run's own, so that no other picture on the machine matches.
        const QString extension =
            QFileInfo(m_tree->root()).fileName().section(QLatin1Char('-'), -1).toLower();
        const QStringList pictures{m_tree->file("a." + extension),
                                   m_tree->file("sub/b." + extension)};
        m_tree->link(QStringLiteral("proc"), QStringLiteral("/proc"));
        m_tree->link(QStringLiteral("sys"), QStringLiteral("/sys"));
        m_tree->link(QStringLiteral("root"), QStringLiteral("/"));
        // The tree as reached through the "root" link: "root" + canonical path + '/'. For a tree
        // at /tmp/x this is root/tmp/x/, with three separators, so a folder reported with more
        // lies deeper than the tree itself.
        const QString treeFromRoot =
            QStringLiteral("root") + QFileInfo(m_tree->root()).canonicalFilePath() + '/';
        const int treeDepth = int(treeFromRoot.count(QLatin1Char('/')));

        QStringList folders;
        QStringList found;
        bool cancelled = false;
        // Driven directly instead of through picturesInTree, so each report can be seen and the
        // walk cancelled from inside one.
        FolderWalk walk({m_tree->root()}, "*." + extension, m_dialogs, m_walkSteps);
        connect(&walk, &FolderWalk::folderListed, this,
                [&](const QString& folder, const QStringList& files) {
                    folders << folder.mid(m_tree->root().size() + 1);
                    found += files;
                    // Cancels only once; a folder this deep could only be reached by walking
                    // through /.
                    if (!cancelled && folders.last().count(QLatin1Char('/')) > treeDepth) {
                        cancelled = true;
                        walk.cancel();
                    }
                });
        QSignalSpy finished(&walk, &FolderWalk::finished);
        walk.start();
        // finished comes whether the walk ends by itself or by cancel; cancelled staying false
        // shows it ended by itself.
        QVERIFY(finished.wait());

        QCOMPARE(found, pictures);
        QVERIFY(!cancelled);
        // The tree's root comes back as an empty relative path, then sub/, and nothing through the
        // three links.
        QCOMPARE(folders, (QStringList{QString(), QStringLiteral("sub/")}));
    }

    // A kernel file system named as the folder to walk: nothing from it, the user told once,
    // and the other start folders walked as ever.
    void aSystemFolderNamedOnPurposeAddsNothing_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("/proc") << "/proc";
        QTest::newRow("/sys/, separator and all") << "/sys/";
        QTest::newRow("/dev/pts") << "/dev/pts";
        QTest::newRow("a process's folder") << "/proc/self";
    }
    void aSystemFolderNamedOnPurposeAddsNothing() {
        QFETCH(QString, folder);
        const QString picture = m_tree->file(QStringLiteral("A/a.jpg"));
        // The system folder comes first; the tree folder after it is still walked and its picture
        // found.
        QCOMPARE(picturesInTree({folder, m_tree->path(QStringLiteral("A"))}, QStringLiteral("*.*"),
                                m_dialogs),
                 QStringList{picture});
        // The message names the folder without its trailing separator, and appears once.
        QCOMPARE(m_dialogs.messages(),
                 QStringList{systemFolderText(folder.endsWith('/') ? folder.chopped(1) : folder)});
        // Cleared so that cleanup's check for no dialogs passes.
        m_dialogs.shown.clear();
    }

    // ---- the folder walk ---------------------------------------------------------------

    // The folders made (a trailing name without "/" is a file), the start folders, and the
    // folders the walk reports, in its order. Children of one parent come in name order, as
    // people count: "B" before "d10" before "D9"... and the children of earlier parents before
    // the grandchildren.
    void walkOrder_data() {
        // In "earlier parents' children first", A's children come in natural order, B, d9, d10;
        // then B's child x comes before d10's child y, while d9 has none.
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QStringList>("walked");
        QTest::newRow("a chain, level by level")
            << QStringList{"A/B/C/"} << QStringList{"A"} << QStringList{"A/", "A/B/", "A/B/C/"};
        QTest::newRow("earlier parents' children first")
            << QStringList{"A/d10/y/", "A/B/x/", "A/d9/"} << QStringList{"A"}
            << QStringList{"A/", "A/B/", "A/d9/", "A/d10/", "A/B/x/", "A/d10/y/"};
        // Each level of Q comes before the same level of P, as the starts were given: Q/ and P/,
        // then q1 and p1, then q2.
        QTest::newRow("several start folders keep their order")
            << QStringList{"P/p1/", "Q/q1/q2/"} << QStringList{"Q", "P"}
            << QStringList{"Q/", "P/", "Q/q1/", "P/p1/", "Q/q1/q2/"};
        QTest::newRow("a folder without sub-folders stays alone")
            << QStringList{"A/only a file.jpg"} << QStringList{"A"} << QStringList{"A/"};
        QTest::newRow("dot folders are walked")
            << QStringList{"A/.config/deep/"} << QStringList{"A"}
            << QStringList{"A/", "A/.config/", "A/.config/deep/"};
        // A start folder that does not exist is still reported.
        QTest::newRow("a missing start folder stays in the list")
            << QStringList{"there/child/"} << QStringList{"gone", "there"}
            << QStringList{"gone/", "there/", "there/child/"};
    }
    void walkOrder() {
        QFETCH(QStringList, made);
        QFETCH(QStringList, starts);
        QFETCH(QStringList, walked);
        // A trailing '/' marks a folder, chopped before it is made; any other entry is a file, and
        // its parent is made with it, as the row with only a file inside A shows.
        for (const QString& entry : made) {
            if (entry.endsWith(QLatin1Char('/')))
                m_tree->folder(entry.chopped(1));
            else
                m_tree->file(entry);
        }
        QCOMPARE(walk(starts), walked);
    }

    void folderNames_data() {
        // Names holding a tab, code 31, DEL (127), or 133 or 159 from the C1 range keep the folder
        // out, and nothing below it is reported. The no-break space (160), Latin-1 letters,
        // spaces, backslash, '*' and '?' are walked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("walked");
        QTest::newRow("spaces") << "with  spaces " << true;
        QTest::newRow("non-ASCII letters") << "ünïcödé Ā 日本" << true;
        QTest::newRow("backslash") << "back\\slash" << true;
        QTest::newRow("star") << "star*" << true;
        QTest::newRow("question mark") << "what?" << true;
        QTest::newRow("control character") << "tab\there" << false;
        QTest::newRow("C1 control character") << QString::fromUtf8("next\u0085line") << false;
        QTest::newRow("DEL") << "del\x7f" << false;
        QTest::newRow("code 31") << "a\x1f" << false;
        QTest::newRow("code 159") << QString::fromUtf8("a\u009f") << false;
        QTest::newRow("code 160, the no-break space") << QString::fromUtf8("a\u00a0") << true;
        QTest::newRow("Latin-1 letters") << QString::fromUtf8("caf\u00e9 \u00c5") << true;
    }
    void folderNames() {
        QFETCH(QString, name);
        QFETCH(bool, walked);
        m_tree->folder("A/" + name + "/below");
        // A/ is always reported; the named folder and its child appear only when the name is
        // accepted.
        const QStringList expected =
            walked ? QStringList{QStringLiteral("A/"), "A/" + name + "/", "A/" + name + "/below/"}
                   : QStringList{QStringLiteral("A/")};
        QCOMPARE(walk({QStringLiteral("A")}), expected);
    }

    void attributeFilter_data() {
        // Bits 2 hidden, 4 system, 16 folder, 32 archive, 1024 link. 22 = 16 + 4 + 2 and 1046 =
        // 1024 + 22 are refused. 54 = 22 + 32 passes with the archive bit, 18 passes without the
        // system bit, and a root passes whatever its word.
        QTest::addColumn<int>("attributes");
        QTest::addColumn<bool>("isRoot");
        QTest::addColumn<bool>("passes");
        QTest::newRow("hidden system folder") << 22 << false << false;
        QTest::newRow("hidden system link") << 1046 << false << false;
        QTest::newRow("hidden system archive folder") << 54 << false << true;
        QTest::newRow("hidden folder") << 18 << false << true;
        QTest::newRow("root, whatever it is") << 22 << true << true;
    }
    void attributeFilter() {
        QFETCH(int, attributes);
        QFETCH(bool, isRoot);
        QFETCH(bool, passes);
        QCOMPARE(passesAttributeFilter(attributes, isRoot), passes);
    }

    void linkCyclesEnd() {
        // up leads to A through '..', and self leads to A through '.'; neither brings a folder
        // twice. outside leaves the start and is followed down to deeper, which is made after the
        // link.
        m_tree->folder(QStringLiteral("A/B"));
        m_tree->link(QStringLiteral("A/B/up"), QStringLiteral(".."));
        m_tree->link(QStringLiteral("A/self"), QStringLiteral("."));
        m_tree->link(QStringLiteral("A/B/outside"), m_tree->path(QStringLiteral("elsewhere")));
        m_tree->folder(QStringLiteral("elsewhere/deeper"));
        // Compared as sets, since only which folders appear is checked here.
        QCOMPARE(
            asSet(walk({QStringLiteral("A")})),
            (QSet<QString>{QStringLiteral("A/"), QStringLiteral("A/B/"),
                           QStringLiteral("A/B/outside/"), QStringLiteral("A/B/outside/deeper/")}));
    }

    // A link below the start that leads up to a folder holding it (the tree, "/") is not
    // entered: the walk would cross everything beside the start. The way down to a second start
    // folder is walked as usual, and links elsewhere are followed.
    void linksUpToWhatHoldsTheStartAreNotEntered_data() {
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QStringList>("walked");
        // toRoot leads to /, toTree to the tree root and toA to A, all folders holding the start,
        // so none is entered; sideways leads elsewhere and is followed.
        QTest::newRow("one start")
            << QStringList{"A"} << QStringList{"A/", "A/B/", "A/B/C/", "A/B/sideways/"};
        // With A/B/C as a second start, the same folders come back, and its link to A is still not
        // entered although A is itself a start.
        QTest::newRow("a start below another")
            << QStringList{"A", "A/B/C"} << QStringList{"A/", "A/B/C/", "A/B/", "A/B/sideways/"};
    }
    void linksUpToWhatHoldsTheStartAreNotEntered() {
        QFETCH(QStringList, starts);
        QFETCH(QStringList, walked);
        m_tree->folder(QStringLiteral("A/B/C"));
        m_tree->folder(QStringLiteral("beside/more"));
        m_tree->link(QStringLiteral("A/B/toTree"), m_tree->root());
        m_tree->link(QStringLiteral("A/toRoot"), QStringLiteral("/"));
        m_tree->link(QStringLiteral("A/B/C/toA"), m_tree->path(QStringLiteral("A")));
        m_tree->folder(QStringLiteral("elsewhere"));
        m_tree->link(QStringLiteral("A/B/sideways"), m_tree->path(QStringLiteral("elsewhere")));
        QCOMPARE(asSet(walk(starts)), QSet<QString>(walked.begin(), walked.end()));
    }

    void unreadableFoldersAreRemoved() {
        if (runAsNobodyIfRoot())
            return;
        m_tree->folder(QStringLiteral("A/open/inner"));
        m_tree->folder(QStringLiteral("A/closed/hidden below"));
        m_tree->folder(QStringLiteral("A/shut/hidden below"));
        m_tree->folder(QStringLiteral("A/open2"));
        m_tree->folder(QStringLiteral("Z/below"));
        // Z is an unreadable start folder; A/closed and A/shut are unreadable children, so the
        // folders below them cannot be reached.
        for (const char* name : {"A/closed", "A/shut", "Z"})
            m_tree->setMode(m_tree->path(QString::fromLatin1(name)), 0);
        // Proves the mode really blocks reading for this user.
        QVERIFY(::access(pathToBytes(m_tree->path(QStringLiteral("Z"))).constData(), R_OK) != 0);
        const QStringList folders = walk({QStringLiteral("Z"), QStringLiteral("A")});
        // Modes are restored before the checks, so a failed check cannot leave folders the tree's
        // removal cannot read.
        for (const char* name : {"A/closed", "A/shut", "Z"})
            m_tree->setMode(m_tree->path(QString::fromLatin1(name)), 0755);
        // Unreadable folders, the start Z included, are dropped from the reported list with no
        // dialog, which cleanup checks.
        QCOMPARE(asSet(folders),
                 (QSet<QString>{QStringLiteral("A/"), QStringLiteral("A/open/"),
                                QStringLiteral("A/open2/"), QStringLiteral("A/open/inner/")}));
        // A/ comes first, since Z was given before it and dropped.
        QCOMPARE(folders.first(), QStringLiteral("A/"));
    }

    void otherFailuresShowTheBoxAndTheWalkGoesOn() {
        m_tree->folder(QStringLiteral("A/B"));
        QStringList folders;
        {
            // While exhausted is in scope, listing fails for a reason other than a missing or
            // unreadable folder.
            const NoFileDescriptorsLeft exhausted;
            folders = walkedFolders(
                {m_tree->path(QStringLiteral("A")), m_tree->path(QStringLiteral("gone"))});
        }
        // The folder that could not be listed stays; nothing below it was found.
        QCOMPARE(relative(folders), (QStringList{QStringLiteral("A/"), QStringLiteral("gone/")}));
        // A single box, for A; the missing folder "gone" shows nothing.
        const QStringList messages = m_dialogs.messages();
        QCOMPARE(messages.size(), 1);
        // The box carries the walk step's text from m_walkSteps, checked as a fixed string.
        QVERIFY2(
            messages.first().contains(QLatin1String(
                "\r\nin Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 at line 118\r\r")),
            qPrintable(messages.first()));
        // The box also names the folder that failed.
        QVERIFY(messages.first().contains(m_tree->path(QStringLiteral("A"))));
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Application Error"));
        // Cleared so that cleanup's check for no dialogs passes.
        m_dialogs.shown.clear();
    }

    void listingFailureIsRaised() {
        m_tree->file(QStringLiteral("a.jpg"));
        const NoFileDescriptorsLeft exhausted;
        // Here the failure reaches the caller as a RuntimeError, while a missing or unreadable
        // folder gives an empty list; in the walk above it led to the box instead.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 filesInFolder(m_tree->root(), QStringLiteral("*.*")));
    }

    // A folder that is gone by the time the walk reads it is left out, and the walk goes on.
    void folderGoneBeforeItIsReadIsLeftOut() {
        m_tree->folder(QStringLiteral("A/B"));
        m_tree->folder(QStringLiteral("A/C/deeper"));
        m_tree->folder(QStringLiteral("A/D"));
        QStringList folders;
        walkFolderTrees({m_tree->path(QStringLiteral("A"))}, QStringLiteral("*.*"), m_dialogs,
                        m_walkSteps, [&](const QString& folder, const QStringList&) {
                            folders << folder;
                            if (folders.size() == 1) // A is read: C waits to be read
                                QDir(m_tree->path(QStringLiteral("A/C"))).removeRecursively();
                        });
        // C and its child are left out without a message; B and D, its siblings, are still
        // reported.
        QCOMPARE(relative(folders), (QStringList{QStringLiteral("A/"), QStringLiteral("A/B/"),
                                                 QStringLiteral("A/D/")}));
    }

    // The walk goes on from the event loop, a stretch at a time: start() reads nothing, and a
    // stretch ends once 10 ms are gone. With every folder's report taking 3 ms, no stretch
    // reports more than four folders, and a zero timer of the window fires between any two.
    void theWalkGivesTheEventLoopATurnBetweenStretches() {
        // 25 reports in all: A and its 24 children.
        constexpr int kFolders = 24;
        for (int f = 0; f < kFolders; ++f)
            m_tree->folder(QStringLiteral("A/f%1").arg(f));
        FolderWalk walk({m_tree->path(QStringLiteral("A"))}, QStringLiteral("*.*"), m_dialogs,
                        m_walkSteps);
        int ticks = 0;
        QTimer otherWork;
        otherWork.setInterval(0);
        connect(&otherWork, &QTimer::timeout, this, [&] { ++ticks; });
        QList<int> ticksAtReport; // for each folder, the ticks before its report
        connect(&walk, &FolderWalk::folderListed, this, [&] {
            ticksAtReport << ticks;
            QElapsedTimer slowDisk;
            slowDisk.start();
            // Busy-waits 3 ms inside each report, so the time counts against the walk's own
            // stretch, not the event loop.
            while (!slowDisk.hasExpired(3)) {
            }
        });
        QSignalSpy finished(&walk, &FolderWalk::finished);
        walk.start();
        // start() only schedules the walk; no folder is reported until control returns to the
        // event loop.
        QVERIFY(ticksAtReport.isEmpty());
        // The zero timer starts after start(), so each tick marks a turn of the event loop between
        // stretches.
        otherWork.start();
        QVERIFY(finished.wait());
        otherWork.stop();
        QCOMPARE(ticksAtReport.size(), kFolders + 1);
        QCOMPARE(finished.size(), 1);
        // Folders reported between the same two ticks came in one stretch.
        int longestStretch = 0;
        // Reports that share a tick count fell in one stretch. At 3 ms each, three reports take 9
        // ms, under 10, so a fourth runs and its 12 ms ends the stretch: at most four.
        for (qsizetype i = 0; i < ticksAtReport.size();) {
            const qsizetype first = i;
            while (i < ticksAtReport.size() && ticksAtReport.at(i) == ticksAtReport.at(first))
                ++i;
            longestStretch = std::max(longestStretch, int(i - first));
        }
        QVERIFY2(longestStretch <= 4, qPrintable(QString::number(longestStretch)));
    }

    // A cancel ends the walk at once: nothing is reported after it, what was reported stays,
    // and finished() follows once.
    void aCancelledWalkEndsWithWhatItReported_data() {
        QTest::addColumn<int>("cancelAfter");
        // 0 cancels straight after start(), before any stretch runs, so nothing is reported; 2
        // cancels inside the second report, so only A/ and A/B/ remain.
        QTest::newRow("before the first stretch") << 0;
        QTest::newRow("from a folder's report") << 2;
    }
    void aCancelledWalkEndsWithWhatItReported() {
        QFETCH(int, cancelAfter);
        m_tree->folder(QStringLiteral("A/B/x"));
        m_tree->folder(QStringLiteral("A/C/y"));
        FolderWalk walk({m_tree->path(QStringLiteral("A"))}, QStringLiteral("*.*"), m_dialogs,
                        m_walkSteps);
        QStringList folders;
        connect(&walk, &FolderWalk::folderListed, this, [&](const QString& folder) {
            folders << folder;
            if (folders.size() == cancelAfter)
                walk.cancel();
        });
        QSignalSpy finished(&walk, &FolderWalk::finished);
        walk.start();
        if (cancelAfter == 0)
            walk.cancel();
        QVERIFY(finished.wait());
        const QStringList whole{QStringLiteral("A/"), QStringLiteral("A/B/"),
                                QStringLiteral("A/C/"), QStringLiteral("A/B/x/"),
                                QStringLiteral("A/C/y/")};
        // first(n) takes the first n folders of the full breadth-first order.
        QCOMPARE(relative(folders), whole.first(cancelAfter));
        // finished comes exactly once, whether the walk was cancelled or not.
        QCOMPARE(finished.size(), 1);
    }

    // What both folder adders take from a tree, read in the one pass.
    void walkListsTheFilesTheAddersTake_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        // The adders take regular files and links to files, hidden ones that are read-only or
        // links among them. ~temp.jpg and the plain .hidden.jpg are left out, as are the dangling
        // link, the fifo and the folder named folder.jpg.
        const QStringList pictures{"A/a.jpg",        "A/B.JPG",           "A/.locked.jpg",
                                   "A/locked.jpg",   "A/link.jpg",        "A/.link.jpg",
                                   "A/sub/deep.jpg", "A/.dots/inside.jpg"};
        QTest::newRow("*.jpg") << "*.jpg" << pictures;
        QTest::newRow("*.*") << "*.*" << pictures + QStringList{"A/notes.txt", "A/README"};
        QTest::newRow("*.txt") << "*.txt" << QStringList{"A/notes.txt"};
        QTest::newRow("nothing of that kind") << "*.doc" << QStringList();
    }
    void walkListsTheFilesTheAddersTake() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        for (const char* name : {"A/a.jpg", "A/B.JPG", "A/~temp.jpg", "A/.hidden.jpg",
                                 "A/notes.txt", "A/README", "A/sub/deep.jpg", "A/.dots/inside.jpg"})
            m_tree->file(QString::fromLatin1(name));
        m_tree->file(QStringLiteral("A/.locked.jpg"), 0444); // hidden + archive + read-only
        m_tree->file(QStringLiteral("A/locked.jpg"), 0444);
        m_tree->link(QStringLiteral("A/link.jpg"), QStringLiteral("a.jpg"));
        m_tree->link(QStringLiteral("A/.link.jpg"), QStringLiteral("a.jpg")); // a link: 1058
        m_tree->link(QStringLiteral("A/dangling.jpg"), QStringLiteral("gone.jpg"));
        m_tree->fifo(QStringLiteral("A/fifo.jpg"));
        m_tree->folder(QStringLiteral("A/folder.jpg"));
        // Confirms every entry above was really made before the walk reads the tree.
        QVERIFY(m_tree->built());

        const QStringList found = files({QStringLiteral("A")}, pattern);
        QCOMPARE(asSet(found), asSet(expected));
        QCOMPARE(found.size(), expected.size());
        // The folder's own files in name order, then the sub-folders' files.
        QStringList listed = filesInFolder(m_tree->path(QStringLiteral("A")), pattern);
        // Only A's own expected files are kept; sorted by NaturalName, they give the order in
        // which they must lead the walk's list, before anything from sub or .dots.
        listed.removeIf([&](const QString& n) { return !expected.contains("A/" + n); });
        std::sort(listed.begin(), listed.end(), [](const QString& a, const QString& b) {
            return NaturalName(a.toUtf8()) < NaturalName(b.toUtf8());
        });
        for (qsizetype i = 0; i < listed.size(); ++i)
            QCOMPARE(found.at(i), "A/" + listed.at(i));
    }

    void startFoldersMayCarryMoreSeparators_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none") << "";
        // Starts are written as root//A with none, one or two trailing separators; the found paths
        // must still come back in m_tree->path's single-separator form.
        QTest::newRow("one") << "/";
        QTest::newRow("doubled") << "//";
    }
    void startFoldersMayCarryMoreSeparators() {
        QFETCH(QString, suffix);
        m_tree->file(QStringLiteral("A/a.jpg"));
        m_tree->file(QStringLiteral("A/B/b.jpg"));
        const QString start = m_tree->root() + QStringLiteral("//A") + suffix;
        QCOMPARE(picturesInTree({start}, QStringLiteral("*.jpg"), m_dialogs),
                 (QStringList{m_tree->path(QStringLiteral("A/a.jpg")),
                              m_tree->path(QStringLiteral("A/B/b.jpg"))}));
    }

    void theRootGivesSingleSeparators() {
        // Only the first few folders, the root's own: the whole system is too big to walk here.
        FolderWalk walk({QStringLiteral("/")}, QStringLiteral("*.*"), m_dialogs, m_walkSteps);
        QStringList folders;
        connect(&walk, &FolderWalk::folderListed, this, [&](const QString& folder) {
            folders << folder;
            // Cancels after four reports, so the walk stops long before it could cross the system.
            if (folders.size() == 4)
                walk.cancel();
        });
        QSignalSpy finished(&walk, &FolderWalk::finished);
        walk.start();
        // Waits 10 s, twice QSignalSpy::wait's default, since reading from / may take longer than
        // a scratch tree.
        QVERIFY(finished.wait(10000));
        QVERIFY(folders.size() > 1);
        QCOMPARE(folders.first(), QStringLiteral("/"));
        // Children of / must read as /name/, never //name/, and each must be a real folder.
        for (const QString& folder : folders.mid(1)) {
            QVERIFY2(folder.startsWith(QLatin1Char('/')) && !folder.startsWith(QLatin1String("//")),
                     qPrintable(folder));
            QVERIFY2(lookUpPath(folder).isFolder, qPrintable(folder));
        }
    }

    // Linux names are bytes: a name that is not UTF-8 is listed, and the entry names the file.
    void namesThatAreNotUtf8AreListed() {
        // A single byte 0xE9, not valid UTF-8, kept in the name through pathFromBytes.
        const QString strayByte = pathFromBytes(QByteArray("\xe9"));
        const QString file = m_tree->file("A/caf" + strayByte + ".jpg");
        // A folder whose name holds the byte twice, with a picture below it whose upper-case
        // extension still matches *.jpg.
        const QString below = m_tree->file("A/" + strayByte + "t" + strayByte + "/deep.JPG");
        // notes.txt sits beside the picture but does not match *.jpg.
        m_tree->file("A/" + strayByte + "t" + strayByte + "/notes.txt");
        QVERIFY(m_tree->built());

        const QStringList found =
            picturesInTree({m_tree->path(QStringLiteral("A"))}, QStringLiteral("*.jpg"), m_dialogs);
        // In walk order: A's own file first, then the one below.
        QCOMPARE(found, (QStringList{file, below}));
        // stat on each entry's bytes proves the string leads back to the real file.
        for (const QString& entry : found) {
            struct stat status {};
            QVERIFY2(::stat(pathToBytes(entry).constData(), &status) == 0,
                     qPrintable(displayPath(entry)));
        }
        // The byte comes back as the single raw 0xE9, not re-encoded.
        QCOMPARE(pathToBytes(found.first()), pathToBytes(m_tree->root()) + "/A/caf\xe9.jpg");
        QCOMPARE(filesInFolder(m_tree->path(QStringLiteral("A")), QStringLiteral("*.jpg")),
                 QStringList{"caf" + strayByte + ".jpg"});
        QVERIFY(lookUpPath(file).isRegularFile);
        // A plain writable file without a dot-name carries only the archive bit.
        QCOMPARE(lookUpPath(file).attributes, int(FileAttribute::Archive));
    }
};

// Runs without a GUI application; the core event loop still drives the walk's stretches and
// timers.
QTEST_GUILESS_MAIN(TestFs)
#include "test_fs.moc"
