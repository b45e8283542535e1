/*
 * Drives drag-and-drop onto the file list the way a window system would, by sending synthetic
 * enter, move, leave and drop events to the viewport of a ListView wired up with installFileDrop.
 * The tests then check which paths end up in the FileListModel and in what order. Each slot gets a
 * fresh model, view, fake dialogs and ScratchTree from init, and cleanup fails the slot if any
 * dialog message was shown. Drops are added from the event loop, so the helpers wait on DropQueue
 * until adding ends before entries are compared. The later slots call addDroppedPaths and
 * droppedLocalPaths directly to check slicing, ordering, cancelling and decoding from raw bytes.
 */
#include "AsNobody.h"
#include "TestSupport.h"
#include "TreeBuilder.h"

#include "FakeDialogs.h"
#include "app/DesignedNames.h"
#include "app/MainPanel.h"
#include "filelist/AddFolder.h"
#include "filelist/FileDrop.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "platform/LiveJobs.h"
#include "platform/PathBytes.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Where the list's events say they happened; the window gives its handlers' names.
const ListEventPlaces kPlaces{{},
                              {},
                              {},
                              {},
                              QStringLiteral("in drag over"),
                              QStringLiteral("in drop"),
                              DesignedNames::folderWalkSteps()};

// Builds drag data holding one file URL per path, in the given order; QUrl::fromLocalFile does the
// percent-encoding, so the paths need not exist. It is returned through a unique_ptr because
// QMimeData is a QObject and cannot be copied.
std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}
} // namespace

// Fixture whose members are rebuilt for each slot by init and torn down by cleanup.
class TestDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> m_tree;
    // Records what the code under test would have shown; cleanup requires its messages to be
    // empty, so any unexpected message box fails the slot.
    FakeDialogs m_dialogs;
    // Owned here, not by the view, which only displays it through setModel.
    std::unique_ptr<FileListModel> m_list;
    std::unique_ptr<ListView> m_view;

    // Drag events go to the viewport, because that is the widget of an item view that receives
    // them.
    QWidget* target() const { return m_view->viewport(); }

    // Drags the data over the list as the window system does: enter, then a move. Returns
    // whether the list would take it; the list is then the drop's target.
    bool dragOver(const QMimeData& data) {
        // Both Copy and Move are offered so the check below can see that the list keeps the Copy
        // effect instead of choosing Move.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Cleared so that only the list's own handler can mark the event accepted.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(target(), &enter);
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        move.setAccepted(false);
        QCoreApplication::sendEvent(target(), &move);
        // QCOMPARE returns from the enclosing function on failure, which cannot compile inside
        // this bool helper, so the checks sit in an immediately called lambda returning void.
        [&] {
            // A list that took the enter but ignored the move would show a no-drop pointer over
            // itself, so both answers must match.
            QCOMPARE(move.isAccepted(), enter.isAccepted());
            if (enter.isAccepted()) // the effect the source offers stays
                QCOMPARE(enter.dropAction(), Qt::CopyAction);
        }();
        // Only when both are accepted would the window system deliver a drop here.
        return enter.isAccepted() && move.isAccepted();
    }
    // Drags the data off the list again without dropping.
    bool dragOverAndAway(const QMimeData& data) {
        const bool taken = dragOver(data);
        QDragLeaveEvent leave;
        // A leave is sent only after an accepted enter, as a real drag sends it only to the widget
        // that took the drag.
        if (taken)
            QCoreApplication::sendEvent(target(), &leave);
        return taken;
    }
    // A drop reaches the list only when it took the drag; waits until it is added.
    void drop(const QMimeData& data) {
        // A refused drag gets no drop event; the refusal tests rely on this, so drop() then adds
        // nothing.
        if (!dragOver(data))
            return;
        // The drop returns before the paths are listed, since adding continues from the event
        // loop; hence the wait below.
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target(), &event);
        // Spins the event loop until the queue stops adding, within QTest's default timeout, so
        // every check after drop() sees the final entries.
        QTRY_VERIFY(!DropQueue::of(*m_list).isAdding());
    }
    // Runs once, when the list first hears of new rows.
    void atFirstRows(const std::function<void()>& action) {
        // The connection sits in a shared_ptr captured by the lambda so the lambda can disconnect
        // itself on its first call; a plain local would be out of scope by then.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_list.get(), &QAbstractItemModel::rowsInserted, this, [once, action] {
            // Disconnecting before running the action keeps it single-shot even when the action
            // itself causes more rows to be inserted.
            disconnect(*once);
            action();
        });
    }
    void dropPaths(const QStringList& paths) { drop(*filesData(paths)); }
    QStringList entries() const { return m_list->entries(); }
    // Maps names relative to the scratch tree to absolute paths, keeping their order, to build
    // expected entry lists.
    QStringList paths(const QStringList& relative) const {
        QStringList result;
        for (const QString& r : relative)
            result << m_tree->path(r);
        return result;
    }

private slots:
    // Settings and fake dialogs are reset so no slot sees another's state; the scratch tree is
    // made last and must report that it was built.
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_list = std::make_unique<FileListModel>();
        m_view = std::make_unique<ListView>(testEnv(), m_dialogs);
        m_view->setModel(m_list.get());
        // The fake dialogs passed here are the ones cleanup checks for messages.
        installFileDrop(m_view.get(), *m_list, m_dialogs, kPlaces);
        m_tree = std::make_unique<ScratchTree>();
        QVERIFY(m_tree->built());
    }
    // The message check comes first; then the view is destroyed before the model it was given, and
    // the scratch tree last.
    void cleanup() {
        QCOMPARE(m_dialogs.messages(), QStringList());
        m_view.reset();
        m_list.reset();
        m_tree.reset();
    }

    void dropsWithoutLocalFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("web address") << "web";
        QTest::newRow("no addresses") << "empty";
    }
    // Each kind lacks a local file address: plain text that only looks like a path, an https URL,
    // and an empty URL list. The drag must be refused, and since drop() then sends nothing, the
    // list stays empty.
    void dropsWithoutLocalFilesAreRefused() {
        QFETCH(QString, kind);
        QMimeData data;
        if (kind == QLatin1String("text"))
            data.setText(QStringLiteral("/etc/hostname"));
        else if (kind == QLatin1String("web"))
            data.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
        else
            data.setUrls({});
        QVERIFY(!dragOverAndAway(data));
        drop(data);
        QCOMPARE(m_list->count(), 0);
    }

    // Only the drag is checked: the check inside dragOver fails the slot unless the offered Copy
    // effect is kept.
    void filesAreTakenWithTheOfferedEffect() {
        const QString file = m_tree->file(QStringLiteral("a.jpg"));
        QVERIFY(dragOverAndAway(*filesData({file})));
    }

    // Entries are appended as given: a path already listed is added again, letter case is kept,
    // and a path that does not exist is still listed, all in drop order.
    void droppedFilesAreAppendedUnchangedInDropOrder() {
        const QString listed = m_tree->file(QStringLiteral("c.txt"));
        m_list->appendPath(listed);
        const QStringList dropped{listed, m_tree->file(QStringLiteral("b.PNG")),
                                  QStringLiteral("/no/such/folder/ghost.jpg")};
        dropPaths(dropped);
        QCOMPARE(entries(), QStringList{listed} + dropped);
    }

    // A dropped folder is expanded recursively; the name starting with a tilde is left out, and
    // the sub-folder's file comes after the folder's own files.
    void droppedFolderAddsItsTreeButNotTildeNames() {
        m_tree->file(QStringLiteral("A/picture.jpg"));
        m_tree->file(QStringLiteral("A/~picture.jpg"));
        m_tree->file(QStringLiteral("A/notes.txt"));
        m_tree->file(QStringLiteral("A/sub/more.jpg"));
        dropPaths({m_tree->path(QStringLiteral("A"))});
        const QStringList got = entries();
        // Three of the four files: the tilde name is the one left out.
        QCOMPARE(got.size(), 3);
        // The folder's own files in the order it lists them, then the sub-folder's.
        QCOMPARE(QSet<QString>(got.begin(), got.begin() + 2),
                 (QSet<QString>{m_tree->path(QStringLiteral("A/picture.jpg")),
                                m_tree->path(QStringLiteral("A/notes.txt"))}));
        // The first two are compared as a set because the order in which the folder lists its
        // files is not fixed.
        QCOMPARE(got.last(), m_tree->path(QStringLiteral("A/sub/more.jpg")));
    }

    // Only the writable dot file is expected to be skipped; the read-only dot file and a file
    // inside a dot-folder are kept, in this order.
    void hiddenArchiveFilesOfAFolderAreSkipped() {
        m_tree->file(QStringLiteral("A/.writable.jpg"));      // hidden + archive
        m_tree->file(QStringLiteral("A/.locked.jpg"), 0444);  // read-only + hidden + archive
        m_tree->file(QStringLiteral("A/.config/inside.jpg")); // in a dot-folder
        dropPaths({m_tree->path(QStringLiteral("A"))});
        QCOMPARE(entries(),
                 paths({QStringLiteral("A/.locked.jpg"), QStringLiteral("A/.config/inside.jpg")}));
    }

    void loneFileIsAppendedWhateverItsName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("hidden + archive") << ".writable.jpg";
        QTest::newRow("tilde") << "~picture.jpg";
    }
    // The filters of a folder walk do not apply to a file dropped on its own: a writable dot name
    // and a tilde name are both listed.
    void loneFileIsAppendedWhateverItsName() {
        QFETCH(QString, name);
        const QString file = m_tree->file(name);
        dropPaths({file});
        QCOMPARE(entries(), QStringList{file});
    }

    // A folder with no files adds no entries and, as cleanup checks, shows no message.
    void emptyFolderAddsNothing() {
        dropPaths({m_tree->folder(QStringLiteral("empty"))});
        QCOMPARE(m_list->count(), 0);
    }

    // Folders and files mixed in one drop keep the drop's order: A's tree, then the lone file,
    // then B, each file appearing once.
    void everyFolderOfOneDropIsScannedOnce() {
        m_tree->file(QStringLiteral("A/a1.jpg"));
        m_tree->file(QStringLiteral("A/sub/a2.jpg"));
        m_tree->file(QStringLiteral("B/b1.jpg"));
        const QString between = m_tree->file(QStringLiteral("between.txt"));
        dropPaths({m_tree->path(QStringLiteral("A")), between, m_tree->path(QStringLiteral("B"))});
        QCOMPARE(entries(), paths({QStringLiteral("A/a1.jpg"), QStringLiteral("A/sub/a2.jpg"),
                                   QStringLiteral("between.txt"), QStringLiteral("B/b1.jpg")}));
    }

    // Everything except A/C's tree is expected, with no message shown, even though the folder
    // vanishes after A has been looked up.
    void folderVanishingDuringTheWalkLosesNothingElse() {
        m_tree->file(QStringLiteral("A/a.jpg"));
        m_tree->file(QStringLiteral("A/B/b.jpg"));
        m_tree->file(QStringLiteral("A/C/c.jpg"));
        m_tree->file(QStringLiteral("A/C/deeper/d.jpg"));
        // Runs once the list has the path before A, A looked up and its walk about to begin.
        atFirstRows([&] { QDir(m_tree->path(QStringLiteral("A/C"))).removeRecursively(); });
        const QString before = m_tree->file(QStringLiteral("before.txt"));
        dropPaths({before, m_tree->path(QStringLiteral("A"))});
        QCOMPARE(entries(), paths({QStringLiteral("before.txt"), QStringLiteral("A/a.jpg"),
                                   QStringLiteral("A/B/b.jpg")}));
    }

    // Like the vanishing case, but A/C gets mode 0, so it can be neither read nor entered.
    void folderTurningUnreadableDuringTheWalkLosesNothingElse() {
        // When runAsNobodyIfRoot returns true this run ends here, since mode 0 would not stop root
        // from reading the folder.
        if (runAsNobodyIfRoot())
            return;
        m_tree->file(QStringLiteral("A/a.jpg"));
        m_tree->file(QStringLiteral("A/B/b.jpg"));
        m_tree->file(QStringLiteral("A/C/c.jpg"));
        const QString closed = m_tree->path(QStringLiteral("A/C"));
        atFirstRows([&] { m_tree->setMode(closed, 0); });
        const QString before = m_tree->file(QStringLiteral("before.txt"));
        dropPaths({before, m_tree->path(QStringLiteral("A"))});
        QVERIFY(m_tree->built());
        // The mode is restored before the comparison, so the scratch tree can still be removed if
        // the comparison fails.
        m_tree->setMode(closed, 0755);
        QCOMPARE(entries(), paths({QStringLiteral("before.txt"), QStringLiteral("A/a.jpg"),
                                   QStringLiteral("A/B/b.jpg")}));
    }

    // What file managers put on the drag: percent-encoded bytes, whatever the name's encoding.
    void addressesAreDecodedFromTheirBytes_data() {
        // Each row is a raw text/uri-list payload and the local paths expected from it, in order.
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("plain") << QByteArray("file:///tmp/a%20b.jpg\r\n")
                               << QStringList{"/tmp/a b.jpg"};
        // The percent-encoded bytes are valid UTF-8, so the path equals QString::fromUtf8 of the
        // same bytes.
        QTest::newRow("UTF-8") << QByteArray("file:///tmp/caf%C3%A9.jpg\r\n")
                               << QStringList{QString::fromUtf8("/tmp/caf\xc3\xa9.jpg")};
        // A lone byte that is not valid UTF-8 must come back as pathFromBytes maps it, not
        // replaced.
        QTest::newRow("not UTF-8") << QByteArray("file:///tmp/caf%E9.jpg\r\n")
                                   << QStringList{pathFromBytes("/tmp/caf\xe9.jpg")};
        // Comment lines and other schemes are dropped, localhost and an empty host count as local
        // while another host does not, %23 decodes to #, and the last line needs no trailing CRLF;
        // the rest keep their order.
        QTest::newRow("hosts, comments, order")
            << QByteArray("# from a file manager\r\nfile://localhost/b%23.jpg\r\n"
                          "https://example.org/x.jpg\r\nfile:/c.jpg\r\n"
                          "file://elsewhere.example/d.jpg\r\nfile:///a.jpg")
            << QStringList{"/b#.jpg", "/c.jpg", "/a.jpg"};
    }
    // Mime data is filled from raw bytes instead of setUrls, so the exact bytes a file manager
    // sends are what droppedLocalPaths decodes.
    void addressesAreDecodedFromTheirBytes() {
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, paths);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QCOMPARE(droppedLocalPaths(&data), paths);
    }

    // A file and a folder whose names are not UTF-8, dropped as a file manager drops them.
    void namesThatAreNotUtf8AreDropped() {
        // A byte that is not valid UTF-8 on its own, turned into a QString through pathFromBytes
        // so the scratch tree can make names containing it.
        const QString strayByte = pathFromBytes(QByteArray("\xe9"));
        const QString lone = m_tree->file("caf" + strayByte + ".jpg");
        // The folder name holds the stray byte twice, around a t.
        const QString inFolder = m_tree->file("A/" + strayByte + "t" + strayByte + "/b.jpg");
        QVERIFY(m_tree->built());
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + pathToBytes(lone).toPercentEncoding("/") + "\r\nfile://" +
                         pathToBytes(m_tree->path(QStringLiteral("A"))).toPercentEncoding("/") +
                         "\r\n");
        drop(data);
        QCOMPARE(entries(), (QStringList{lone, inFolder}));
        // Converting back must give the exact bytes on disk, proving no lossy text conversion
        // touched the entries.
        QCOMPARE(pathToBytes(entries().first()),
                 pathToBytes(m_tree->root()) + QByteArray("/caf\xe9.jpg"));
        QCOMPARE(pathToBytes(entries().last()),
                 pathToBytes(m_tree->root()) + QByteArray("/A/\xe9t\xe9/b.jpg"));
    }

    // Uses the real MainPanel: the list named ListView1 must take drops without this slot wiring
    // anything.
    void windowListTakesDrops() {
        const QString file = m_tree->file(QStringLiteral("a.jpg"));
        FakeDialogs dialogs;
        MainPanel form(dialogs, testEnv());
        auto* view = form.findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
        QVERIFY(view->viewport()->acceptDrops());
        const auto data = filesData({file});
        // Only an enter is sent before the drop, no move; the drop must still add the file.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
        // QTRY_COMPARE because adding happens from the event loop after the drop returns.
        QTRY_COMPARE(form.fileList().entries(), QStringList{file});
    }

    // Drops are added from the event loop, each after the one before it, the list hearing of
    // each slice in one insertion; a drop made while a folder of an earlier one is walked waits
    // for it.
    void dropsAreAddedInSlicesAndInTheirOrder() {
        // 4500 paths that need not exist; at most 2000 per insertion means at least three slices
        // for these alone.
        QStringList many;
        for (int i = 0; i < 4500; ++i)
            many << QStringLiteral("/nowhere/p%1.jpg").arg(i);
        m_tree->file(QStringLiteral("A/a.jpg"));
        m_tree->file(QStringLiteral("A/B/b.jpg"));
        // Records the size of each insertion the list announces.
        QList<int> insertions;
        connect(m_list.get(), &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { insertions << last - first + 1; });
        // Three drops are queued back to back before the event loop runs, so nothing is listed
        // yet, as the count of 0 below checks.
        addDroppedPaths(many, *m_list, m_dialogs, kPlaces);
        addDroppedPaths({m_tree->path(QStringLiteral("A")), QStringLiteral("/x.jpg")}, *m_list,
                        m_dialogs, kPlaces);
        addDroppedPaths({QStringLiteral("/y.jpg")}, *m_list, m_dialogs, kPlaces);
        QCOMPARE(m_list->count(), 0);
        // The spy is made before the event loop runs, so it catches the allAdded sent when the
        // last drop finishes.
        QSignalSpy allAdded(&DropQueue::of(*m_list), &DropQueue::allAdded);
        QVERIFY(allAdded.wait());
        // All 4500 of the first drop, then A's tree, then /x.jpg from the same drop, then /y.jpg,
        // whose drop waited for A's walk.
        const QStringList expected =
            many + paths({QStringLiteral("A/a.jpg"), QStringLiteral("A/B/b.jpg")}) +
            QStringList{QStringLiteral("/x.jpg"), QStringLiteral("/y.jpg")};
        QCOMPARE(entries(), expected);
        QVERIFY(insertions.size() >= 3);
        for (int size : insertions)
            QVERIFY2(size <= 2000, qPrintable(QString::number(size)));
        // One allAdded for the whole run of three drops, not one per drop.
        QCOMPARE(allAdded.size(), 1);
    }

    // Cancelling the drops alive (as the window's Stop does) ends the drops made before it, what
    // they added staying, but not a drop made after it.
    void aCancelEndsTheDropsMadeBeforeIt() {
        QStringList many;
        for (int i = 0; i < 4500; ++i)
            many << QStringLiteral("/nowhere/p%1.jpg").arg(i);
        m_tree->file(QStringLiteral("A/a.jpg"));
        LiveJobs alive;
        // LiveJobs follows each drop the queue reports, so cancelAll below reaches both drops
        // queued so far.
        connect(&DropQueue::of(*m_list), &DropQueue::dropQueued, &alive, &LiveJobs::follow);
        addDroppedPaths(many, *m_list, m_dialogs, kPlaces);
        addDroppedPaths({m_tree->path(QStringLiteral("A"))}, *m_list, m_dialogs, kPlaces);
        int listedAtTheCancel = 0;
        // Inside the first insertion, when at most one slice of the 4500 is listed, both earlier
        // drops are cancelled and a new one is queued.
        atFirstRows([&] {
            listedAtTheCancel = m_list->count();
            alive.cancelAll();
            addDroppedPaths({QStringLiteral("/after.jpg")}, *m_list, m_dialogs, kPlaces);
        });
        QTRY_VERIFY(!DropQueue::of(*m_list).isAdding());
        // Cancelled and finished drops no longer count as alive.
        QVERIFY(alive.isEmpty());
        // The cancel came within the first slice, so between 1 and 2000 entries were listed by
        // then.
        QVERIFY(listedAtTheCancel > 0 && listedAtTheCancel <= 2000);
        // The entries already added stay, nothing more of the first drop or of A's tree follows,
        // and the drop made after the cancel is still added.
        QCOMPARE(entries(),
                 many.first(listedAtTheCancel) + QStringList{QStringLiteral("/after.jpg")});
    }
};

// Supplies main with the application object the widgets need; the moc include below is required
// because the class declares Q_OBJECT in a .cpp file.
QTEST_MAIN(TestDrop)
#include "test_drop.moc"
