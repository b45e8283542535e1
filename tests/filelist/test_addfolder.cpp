/*
 * Tests the handler that asks for an extension, then a folder, then walks that folder and appends
 * every matching picture to a FileListModel. init gives each test cleared settings, fresh
 * FakeDialogs, a RecordingBusyState, an empty list and a scratch tree. addFolder queues both
 * answers on the fake dialogs, runs a FolderSearch and waits for Job::finished. Some tests pass
 * their own PictureSearch, either to see what the handler hands over or to make every read fail.
 * The later tests build a whole MainPanel and click its button to check the busy state, the
 * progress bar text and cancelling.
 */
#include "AsNobody.h"
#include "TestSupport.h"
#include "TreeBuilder.h"
#include "TreeWalk.h"

#include "FakeDialogs.h"
#include "app/DesignedNames.h"
#include "app/MainPanel.h"
#include "filelist/AddFolder.h"
#include "filelist/FileListModel.h"
#include "fs/FolderWalk.h"
#include "platform/PathBytes.h"
#include "platform/ProgressBar.h"
#include "settings/Settings.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
// The prompt must match this text exactly, including its "\r\r" breaks;
// asksForTheExtensionAndTheFolder compares it verbatim.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// The window's busy state as the handler sets it, with every change remembered.
class RecordingBusyState : public BusyState {
public:
    bool isBusy() const override { return m_busy; }
    // Every call is recorded, even one that sets the value it already has, so tests can compare
    // the exact sequence, for example {true, false} for a search that starts idle.
    void setBusy(bool busy) override {
        m_busy = busy;
        changes << busy;
    }
    QList<bool> changes;

private:
    bool m_busy = false;
};

// Folders breadth first, eight children each, until there are `folders` of them (the root
// counts), with one picture in each. Returns the number of pictures, -1 when it failed.
int generateTree(const QByteArray& root, int folders) {
    // The root must not exist yet: mkdir fails on an existing path, and then the whole call
    // returns -1.
    if (::mkdir(root.constData(), 0755) != 0)
        return -1;
    // made is both the result and the breadth-first queue: parent indexes into it while children
    // are appended behind it.
    std::vector<QByteArray> made{root};
    // Example with folders = 10: parent 0 (the root) gets f0..f7, which makes 9 folders, then
    // parent 1 gets root/f0/f0 as the tenth, and the inner condition stops there in the middle of
    // that parent.
    for (size_t parent = 0; int(made.size()) < folders; ++parent)
        for (int c = 0; c < 8 && int(made.size()) < folders; ++c) {
            made.push_back(made.at(parent) + "/f" + QByteArray::number(c));
            if (::mkdir(made.back().constData(), 0755) != 0)
                return -1;
        }
    for (const QByteArray& folder : made) {
        // Opening WriteOnly creates an empty p.jpg, and the QFile destructor closes it at the end
        // of each iteration.
        QFile picture(QFile::decodeName(folder + "/p.jpg"));
        if (!picture.open(QIODevice::WriteOnly))
            return -1;
    }
    // There is one picture per folder, so the picture count equals the number of folders made.
    return int(made.size());
}

} // namespace

class TestAddFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> m_tree;
    FakeDialogs m_dialogs;
    RecordingBusyState m_busy;
    std::unique_ptr<FileListModel> m_list;

    // Answers the prompt and the picker, then runs the handler to its end.
    void addFolder(const QString& extension, const QString& folder,
                   const PictureSearch& search = {}) {
        // The answers are queued before the job starts because the fake dialogs take them from
        // these lists. An empty QString answers the way a cancelled or empty dialog would.
        m_dialogs.inputAnswers << extension;
        m_dialogs.browseResults << folder;
        // Each call builds a new job on the fixture's shared busy state and list, so a second call
        // adds to the entries already there.
        FolderSearch job(m_dialogs, DesignedNames::folderSearchSteps(), m_busy, *m_list);
        // searchWith is called only when a PictureSearch was given.
        if (search)
            job.searchWith(search);
        // The spy exists before start, so a finish emitted from inside start is still counted.
        QSignalSpy ended(&job, &Job::finished);
        job.start();
        QTRY_COMPARE(ended.size(), 1);
    }
    // Clicks the window's button and waits for the search to end.
    static void clickAddAll(MainPanel& form) {
        // The spy is attached before the click because a cancelled question finishes inside the
        // click itself.
        QSignalSpy ended(&form, &MainPanel::folderSearchFinished);
        form.findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        QTRY_COMPARE(ended.size(), 1);
    }
    QStringList entries() const { return m_list->entries(); }
    // Lists the kind of each dialog in the order it was shown, so a test can assert that a later
    // step never opened.
    QStringList shownKinds() const {
        QStringList kinds;
        for (const FakeDialogs::Shown& s : m_dialogs.shown)
            kinds << s.kind;
        return kinds;
    }

    // A tree with every kind of file the handler tells apart.
    void buildMixedTree() {
        // The expected lists in extensionDecidesWhatIsAdded leave out ~temp.jpg, .hidden.jpg and
        // sub/~lock.txt, but keep .hidden locked.jpg, the read-only files and the file inside
        // .git.
        m_tree->file(QStringLiteral("top/a.jpg"));
        m_tree->file(QStringLiteral("top/B.JPG"));
        m_tree->file(QStringLiteral("top/~temp.jpg"));
        m_tree->file(QStringLiteral("top/.hidden.jpg"));              // hidden + archive: 34
        m_tree->file(QStringLiteral("top/.hidden locked.jpg"), 0444); // 35
        m_tree->file(QStringLiteral("top/locked.jpg"), 0444);         // 33
        m_tree->file(QStringLiteral("top/notes.txt"));
        m_tree->file(QStringLiteral("top/README"));
        m_tree->file(QStringLiteral("top/sub/deep.jpg"));
        m_tree->file(QStringLiteral("top/sub/~lock.txt"));
        m_tree->file(QStringLiteral("top/.git/hidden folder.jpg"));
    }

private slots:
    void init() {
        // Settings are cleared first so that an Extension or LastFolder stored by an earlier test
        // cannot change what the dialogs preselect.
        clearSettings();
        // Assigning new objects empties the queued answers, the shown dialogs and the recorded
        // busy changes.
        m_dialogs = FakeDialogs();
        m_busy = RecordingBusyState();
        m_list = std::make_unique<FileListModel>();
        m_tree = std::make_unique<ScratchTree>();
        QVERIFY(m_tree->built());
    }
    void cleanup() {
        // The list is released before the scratch tree is deleted.
        m_list.reset();
        m_tree.reset();
    }

    void asksForTheExtensionAndTheFolder() {
        // A LastFolder is stored beforehand so the picker's preselect can be checked against it.
        Settings::write(Settings::Keys::LastFolder, QStringLiteral("/somewhere/before"));
        m_tree->file(QStringLiteral("top/a.png"));
        addFolder(QStringLiteral("png"), m_tree->path(QStringLiteral("top")));

        QCOMPARE(shownKinds(), (QStringList{QStringLiteral("input"), QStringLiteral("browse")}));
        const FakeDialogs::Shown prompt = m_dialogs.shown.at(0);
        QCOMPARE(prompt.text, kPrompt);
        QCOMPARE(prompt.title, Dialogs::applicationTitle());
        // With no stored Extension, the prompt offers "jpg".
        QCOMPARE(prompt.preselect, QStringLiteral("jpg"));
        const FakeDialogs::Shown picker = m_dialogs.shown.at(1);
        QCOMPARE(picker.title, QStringLiteral("Please select folder:"));
        QCOMPARE(picker.preselect, QStringLiteral("/somewhere/before"));

        // After a completed search, both answers are written to the settings.
        QCOMPARE(storedSetting(QStringLiteral("Extension")), QStringLiteral("png"));
        QCOMPARE(storedSetting(QStringLiteral("LastFolder")), m_tree->path(QStringLiteral("top")));
        QCOMPARE(entries(), QStringList{m_tree->path(QStringLiteral("top/a.png"))});
        // Busy is set only around the walk: true when it starts, false when it ends.
        QCOMPARE(m_busy.changes, (QList<bool>{true, false}));

        // The next click offers what was stored.
        addFolder(QString(), QString());
        QCOMPARE(m_dialogs.shown.at(2).preselect, QStringLiteral("png"));
    }

    void noExtensionStopsAtThePrompt() {
        // Cancelling the prompt and confirming it empty both answer "".
        Settings::write(Settings::Keys::Extension, QStringLiteral("gif"));
        m_tree->file(QStringLiteral("top/a.gif"));
        // The empty answer must keep the stored "gif". The picker never opens, so LastFolder still
        // reads as it did after clearSettings.
        addFolder(QString(), m_tree->path(QStringLiteral("top")));
        QCOMPARE(shownKinds(), QStringList{QStringLiteral("input")});
        QCOMPARE(storedSetting(QStringLiteral("Extension")), QStringLiteral("gif"));
        QCOMPARE(storedSetting(QStringLiteral("LastFolder")), QStringLiteral("<missing>"));
        QCOMPARE(m_list->count(), 0);
        QVERIFY(m_busy.changes.isEmpty());
    }

    void cancelAtThePickerKeepsTheTypedExtension() {
        Settings::write(Settings::Keys::LastFolder, QStringLiteral("/kept"));
        // An empty picker result comes after the extension has been saved. LastFolder is left
        // alone, nothing is listed, and busy is never touched.
        addFolder(QStringLiteral("txt"), QString());
        QCOMPARE(shownKinds(), (QStringList{QStringLiteral("input"), QStringLiteral("browse")}));
        QCOMPARE(storedSetting(QStringLiteral("Extension")), QStringLiteral("txt"));
        QCOMPARE(storedSetting(QStringLiteral("LastFolder")), QStringLiteral("/kept"));
        QCOMPARE(m_list->count(), 0);
        QVERIFY(m_busy.changes.isEmpty());
    }

    void extensionDecidesWhatIsAdded_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("jpg in any case")
            << "jpg"
            << QStringList{"top/a.jpg",      "top/B.JPG",        "top/.hidden locked.jpg",
                           "top/locked.jpg", "top/sub/deep.jpg", "top/.git/hidden folder.jpg"};
        // An uppercase answer gives the same set as "jpg", so matching ignores case in both the
        // answer and the file names.
        QTest::newRow("JPG") << "JPG" << QStringList{"top/a.jpg",
                                                     "top/B.JPG",
                                                     "top/.hidden locked.jpg",
                                                     "top/locked.jpg",
                                                     "top/sub/deep.jpg",
                                                     "top/.git/hidden folder.jpg"};
        QTest::newRow("txt") << "txt" << QStringList{"top/notes.txt"};
        // README has no dot at all, yet "*" still takes it.
        QTest::newRow("* takes names without a dot")
            << "*" << QStringList{"top/a.jpg",
                                  "top/B.JPG",
                                  "top/.hidden locked.jpg",
                                  "top/locked.jpg",
                                  "top/notes.txt",
                                  "top/README",
                                  "top/sub/deep.jpg",
                                  "top/.git/hidden folder.jpg"};
        QTest::newRow("nothing of that kind") << "doc" << QStringList();
    }
    void extensionDecidesWhatIsAdded() {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        buildMixedTree();
        addFolder(extension, m_tree->path(QStringLiteral("top")));
        QStringList expectedPaths;
        for (const QString& relative : expected)
            expectedPaths << m_tree->path(relative);
        // Comparing sets ignores order; the count check that follows catches duplicates, which a
        // set would hide.
        QCOMPARE(asSet(entries()), asSet(expectedPaths));
        QCOMPARE(m_list->count(), expectedPaths.size());
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void foldersAreListedBreadthFirst() {
        // The files are created deepest first, so the expected order cannot come from the order
        // they were created in.
        m_tree->file(QStringLiteral("A/B/x/3.jpg"));
        m_tree->file(QStringLiteral("A/B/2.jpg"));
        m_tree->file(QStringLiteral("A/1.jpg"));
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("A")));
        QCOMPARE(entries(), (QStringList{m_tree->path(QStringLiteral("A/1.jpg")),
                                         m_tree->path(QStringLiteral("A/B/2.jpg")),
                                         m_tree->path(QStringLiteral("A/B/x/3.jpg"))}));
    }

    void sameFolderTwiceListsItsFilesTwice() {
        m_tree->file(QStringLiteral("top/a.jpg"));
        m_tree->file(QStringLiteral("top/sub/b.jpg"));
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        const QStringList once = entries();
        QCOMPARE(once.size(), 2);
        // Nothing is deduplicated across searches: the second run appends the same two paths
        // again.
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        QCOMPARE(entries(), once + once);
    }

    void rootIsSearchedAsChosen() {
        // The real "/" is too big to walk in a test (the walk's own tests cover its paths): a
        // stand-in walks a folder of its own and sees what the handler hands over.
        const QString standIn = m_tree->file(QStringLiteral("stand-in/a.brindlewick-test"));
        QStringList searchedFrom;
        QString searchedFor;
        // Records the starts and pattern the handler passes, but walks only the scratch folder, so
        // "/" itself is never read.
        PictureSearch rootSearch = [&](const QStringList& starts, const QString& pattern,
                                       Dialogs& dialogs, const StepNumbers<WalkStep>& numbers,
                                       QObject* parent) {
            searchedFrom = starts;
            searchedFor = pattern;
            return new FolderWalk({m_tree->path(QStringLiteral("stand-in"))}, pattern, dialogs,
                                  numbers, parent);
        };
        QList<bool> busyWhenListed;
        // Records whether the window was busy at each insertion; the expected {true} means one
        // insertion, made while still busy.
        connect(m_list.get(), &QAbstractItemModel::rowsInserted, this,
                [&] { busyWhenListed << m_busy.isBusy(); });
        addFolder(QStringLiteral("brindlewick-test"), QStringLiteral("/"), rootSearch);
        QCOMPARE(searchedFrom, QStringList{QStringLiteral("/")});
        // The pattern is the answered extension with "*." in front.
        QCOMPARE(searchedFor, QStringLiteral("*.brindlewick-test"));
        QCOMPARE(storedSetting(QStringLiteral("LastFolder")), QStringLiteral("/"));
        QCOMPARE(entries(), QStringList{standIn});
        QCOMPARE(busyWhenListed, QList<bool>{true});
    }

    void failingWalkShowsTheBoxAndTheHandlerGoesOn() {
        m_tree->file(QStringLiteral("top/a.jpg"));
        // The walk reads without a free file descriptor, so no folder can be read.
        PictureSearch exhaustedSearch = [&](const QStringList& starts, const QString& pattern,
                                            Dialogs& dialogs, const StepNumbers<WalkStep>& numbers,
                                            QObject* parent) {
            // The walk's finished signal resets the shared_ptr captured by the lambda, which is
            // its only owner. That keeps the file descriptors used up only until the walk ends.
            auto* walk = new FolderWalk(starts, pattern, dialogs, numbers, parent);
            auto exhausted = std::make_shared<NoFileDescriptorsLeft>();
            connect(walk, &FolderWalk::finished, this,
                    [exhausted]() mutable { exhausted.reset(); });
            return walk;
        };
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")), exhaustedSearch);
        const QStringList messages = m_dialogs.messages();
        // Exactly one message box is shown, and it must contain the fixed location text below. The
        // list stays empty, and busy still goes true and then false.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(
            messages.first().contains(QLatin1String(
                "\r\nin Harrowmere2021/08/31.AddFolder.GetSubDirectories2016 at line 118\r\r")),
            qPrintable(messages.first()));
        QCOMPARE(m_list->count(), 0);
        QCOMPARE(m_busy.changes, (QList<bool>{true, false}));
    }

    // Whatever yields while a conversion waits must leave its busy state as it was.
    void busyStateIsPutBackAsItWasFound_data() {
        QTest::addColumn<bool>("before");
        QTest::newRow("idle") << false;
        QTest::newRow("busy") << true;
    }
    void busyStateIsPutBackAsItWasFound() {
        QFETCH(bool, before);
        m_tree->file(QStringLiteral("top/a.jpg"));
        // The starting state is set and the record cleared, so only the handler's own changes are
        // compared.
        m_busy.setBusy(before);
        m_busy.changes.clear();
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        QCOMPARE(m_list->count(), 1);
        // The handler sets true, then puts back the value it found, which is not always false.
        QCOMPARE(m_busy.changes, (QList<bool>{true, before}));
    }

    void windowStaysBusyForAWaitingConversion() {
        m_tree->file(QStringLiteral("top/a.jpg"));
        FakeDialogs dialogs;
        dialogs.inputAnswers << QStringLiteral("jpg");
        dialogs.browseResults << m_tree->path(QStringLiteral("top"));
        MainPanel form(dialogs, testEnv());
        // The panel starts busy. After the search it must still be busy, and clicking PushButton6
        // must leave the one picture listed without any message box.
        form.setBusy(true); // as a conversion's wait leaves it
        clickAddAll(form);
        QVERIFY(form.isBusy());
        form.findChild<QPushButton*>(QStringLiteral("PushButton6"))->click();
        QCOMPARE(form.fileList().entries(), QStringList{m_tree->path(QStringLiteral("top/a.jpg"))});
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A file and a folder whose names are not UTF-8 are listed, and each entry names its file.
    void namesThatAreNotUtf8AreAdded() {
        // A single stray byte that is not UTF-8 on its own, turned into a QString path by
        // pathFromBytes.
        const QString strayByte = pathFromBytes(QByteArray("\xe9"));
        const QString file = m_tree->file("top/caf" + strayByte + ".jpg");
        const QString below = m_tree->file("top/" + strayByte + "t" + strayByte + "/b.JPG");
        QVERIFY(m_tree->built());
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        QCOMPARE(entries(), (QStringList{file, below}));
        // The entries are compared as raw bytes, so each one must lead back to the exact name on
        // disk.
        QCOMPARE(pathToBytes(entries().first()),
                 pathToBytes(m_tree->root()) + QByteArray("/top/caf\xe9.jpg"));
        QCOMPARE(pathToBytes(entries().last()),
                 pathToBytes(m_tree->root()) + QByteArray("/top/\xe9t\xe9/b.JPG"));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void unreadableSubFolderIsLeftOut() {
        // Root can read a folder with mode 0, so when runAsNobodyIfRoot returns true this run
        // stops here.
        if (runAsNobodyIfRoot())
            return;
        m_tree->file(QStringLiteral("top/a.jpg"));
        m_tree->file(QStringLiteral("top/closed/b.jpg"));
        m_tree->file(QStringLiteral("top/open/c.jpg"));
        // Mode 0 closes the folder, and the access check confirms it really is unreadable to this
        // process.
        m_tree->setMode(m_tree->path(QStringLiteral("top/closed")), 0);
        QVERIFY(::access(pathToBytes(m_tree->path(QStringLiteral("top/closed"))).constData(),
                         R_OK) != 0);
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        // The mode is restored before the comparisons, because a failing QCOMPARE returns early
        // and the tree must still be removable.
        m_tree->setMode(m_tree->path(QStringLiteral("top/closed")), 0755);
        QCOMPARE(asSet(entries()), (QSet<QString>{m_tree->path(QStringLiteral("top/a.jpg")),
                                                  m_tree->path(QStringLiteral("top/open/c.jpg"))}));
        // Unlike a failing walk, an unreadable subfolder shows no message box.
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // A folder's pictures come in the order people count, not the order of the bytes.
    void picturesAreListedInNaturalOrder() {
        // Byte order would list A10, a2, b. The expected order a2, A10, b compares the digit runs
        // as numbers and ignores case.
        for (const char* name : {"b.jpg", "A10.jpg", "a2.jpg"})
            m_tree->file(QStringLiteral("top/") + QLatin1String(name));
        addFolder(QStringLiteral("jpg"), m_tree->path(QStringLiteral("top")));
        QCOMPARE(entries(), (QStringList{m_tree->path(QStringLiteral("top/a2.jpg")),
                                         m_tree->path(QStringLiteral("top/A10.jpg")),
                                         m_tree->path(QStringLiteral("top/b.jpg"))}));
    }

    // A search of 20,000 folders shows its count on the window's bar once it has taken a
    // while, and a cancel ends it at once, the pictures found until then in the list: in the
    // order the whole search would have listed them.
    void aLongSearchShowsItsCountAndStopsWhenCancelled() {
        // In memory where the system offers it: removing 20,000 folders from a disk can take
        // most of a minute. An ordinary tmpfs is walked like any disk.
        const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
        // The QTemporaryDir removes the whole tree when the test ends.
        QTemporaryDir place(inMemory ? QStringLiteral("/dev/shm/test_addfolder-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/test_addfolder-XXXXXX"));
        QVERIFY(place.isValid());
        const QString top = place.filePath(QStringLiteral("big"));
        const int pictures = generateTree(pathToBytes(top), 20000);
        QCOMPARE(pictures, 20000);
        FakeDialogs dialogs;
        dialogs.inputAnswers << QStringLiteral("jpg");
        dialogs.browseResults << top;
        MainPanel form(dialogs, testEnv());
        auto* bar = form.findChild<ProgressBar*>(QStringLiteral("ProgressBar1"));
        QVERIFY(bar);
        // The idle text is kept so the bar can be checked for a return to it after the cancel.
        const QString idle = bar->text();

        // Each folder's report takes 50 microseconds, as on a slow disk, so the search takes long
        // enough to show its count however fast the disk is.
        QSignalSpy ended(&form, &MainPanel::folderSearchFinished);
        form.findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        // The walk is found as a child of the file list only after the click has returned, so the
        // click must not wait for the walk to finish.
        auto* walk = form.fileList().findChild<FolderWalk*>();
        QVERIFY(walk);
        // Spins for 50,000 ns on each listed folder, so 20,000 folders take at least a second in
        // all.
        connect(walk, &FolderWalk::folderListed, this, [] {
            QElapsedTimer slowDisk;
            slowDisk.start();
            while (slowDisk.nsecsElapsed() < 50000) {
            }
        });
        // Looks at the bar as the window would paint it; cancels once the count is there.
        QString shown;
        QElapsedTimer sinceCancel;
        QTimer watch;
        watch.setInterval(5);
        // Polls every 5 ms. The first time the bar shows "Searching", it saves the text, starts
        // the cancel timer and presses Stop; once sinceCancel is valid, later ticks do nothing.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (sinceCancel.isValid() || !bar->text().startsWith(QLatin1String("Searching")))
                return;
            shown = bar->text();
            sinceCancel.start();
            form.stopConverting(); // the window's Stop
        });
        qint64 afterCancelMs = -1;
        connect(&form, &MainPanel::folderSearchFinished, this, [&] {
            // afterCancelMs is set only if the cancel happened first, so -1 remains when the
            // search ended on its own.
            if (sinceCancel.isValid())
                afterCancelMs = sinceCancel.elapsed();
        });
        watch.start();
        // Allows up to a minute, for a tree on a slow disk.
        QVERIFY(ended.wait(60000));
        watch.stop();

        QVERIFY2(sinceCancel.isValid(), "the search ended before it showed a count");
        // The search must end within 200 ms of Stop.
        QVERIFY2(afterCancelMs < 200, qPrintable(QString::number(afterCancelMs)));
        const QRegularExpressionMatch count =
            QRegularExpression(QStringLiteral("^Searching: (\\d+) folders, (\\d+) pictures found$"))
                .match(shown);
        QVERIFY2(count.hasMatch(), qPrintable(shown));
        QVERIFY(count.captured(1).toInt() > 0);
        QCOMPARE(bar->text(), idle);

        const QStringList kept = form.fileList().entries();
        QVERIFY(!kept.isEmpty());
        QVERIFY(kept.size() < pictures);
        // The list may hold more than the count that was shown, because pictures can be found
        // between that paint and the cancel.
        QVERIFY(kept.size() >= count.captured(2).toInt());
        const QStringList whole = picturesInTree({top}, QStringLiteral("*.jpg"), dialogs);
        QCOMPARE(whole.size(), pictures);
        // picturesInTree walks the whole tree with the same pattern; the kept entries must be
        // exactly its first part.
        QCOMPARE(kept, whole.first(kept.size()));
        QVERIFY(dialogs.messages().isEmpty());
    }

    // The button starts the search and returns: the window is free while the walk goes on,
    // and the search ends, the pointer back, once its pictures are listed.
    void buttonOnTheWindowAddsTheFolder() {
        m_tree->file(QStringLiteral("top/a.jpg"));
        FakeDialogs dialogs;
        dialogs.inputAnswers << QStringLiteral("jpg");
        dialogs.browseResults << m_tree->path(QStringLiteral("top"));
        MainPanel form(dialogs, testEnv());
        QSignalSpy started(&form, &MainPanel::folderSearchStarted);
        QStringList listedAtTheEnd;
        connect(&form, &MainPanel::folderSearchFinished, this,
                [&] { listedAtTheEnd = form.fileList().entries(); });
        QSignalSpy ended(&form, &MainPanel::folderSearchFinished);
        form.findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        // Right after the click, the search has started but not ended, nothing is listed yet, and
        // the window is busy.
        QCOMPARE(started.size(), 1);
        QCOMPARE(ended.size(), 0);
        QCOMPARE(form.fileList().count(), 0);
        QVERIFY(form.isBusy());
        QTRY_COMPARE(ended.size(), 1);
        // The pictures are already listed when folderSearchFinished is emitted, and busy is
        // cleared once it has ended.
        QCOMPARE(listedAtTheEnd, QStringList{m_tree->path(QStringLiteral("top/a.jpg"))});
        QCOMPARE(form.fileList().entries(), listedAtTheEnd);
        QVERIFY(!form.isBusy());
    }

    // A question answered with nothing ends the search at once.
    void aCancelledQuestionEndsTheSearchAtOnce() {
        FakeDialogs dialogs;
        dialogs.inputAnswers << QString();
        MainPanel form(dialogs, testEnv());
        QSignalSpy ended(&form, &MainPanel::folderSearchFinished);
        form.findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        // There is no QTRY here: the empty answer ends the search inside the click, before it
        // returns.
        QCOMPARE(ended.size(), 1);
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn, with init before it and
// cleanup after it.
QTEST_MAIN(TestAddFolder)
#include "test_addfolder.moc"
