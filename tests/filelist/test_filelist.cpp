/*
 * Tests the file list and its view inside a shown MainPanel: appending and reading entries by
 * one-based position, removal by keys and double-clicks, clearing, drag reordering with
 * auto-scroll, outcome marks and tool tips, pointer shapes, and the Add JPG File(s) button backed
 * by FakeDialogs. initTestCase points testEnv at a fixed desktop, a program folder that does not
 * exist and a cursor position read from m_screenRow, so auto-scroll can be driven by changing that
 * member. Each slot starts from cleared settings and fresh fake dialogs, builds the window through
 * showForm, and cleanup destroys it. Helpers turn one-based entry positions into viewport
 * rectangles and points for synthetic mouse events. Two slots drive the real Qt file dialog
 * through QtDialogs and joinSelection.
 */
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/DesignedNames.h"
#include "app/MainPanel.h"
#include "filelist/AddFiles.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "platform/Environment.h"
#include "platform/PathBytes.h"
#include "platform/QtDialogs.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"

#include <QAbstractItemModelTester>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {
const QString kDesktop = QStringLiteral("/home/tester/Desktop");
// The exact text expected when the dialog's result is too long; two carriage returns separate its
// sentences.
const QString kTooManyFiles = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
// A screen row between the two scrolling thresholds: dragging there never scrolls.
constexpr int kQuietScreenRow = 330;

// Makes n distinct absolute .jpg paths numbered from 1; none needs to exist, since the list stores
// text as given.
QStringList pictures(int n) {
    QStringList paths;
    for (int i = 1; i <= n; ++i)
        paths << QStringLiteral("/home/ann/Pictures/p%1.jpg").arg(i);
    return paths;
}

// The dialog's result for several files: folder NUL name NUL name ...
QString selection(const QString& folder, const QStringList& names) {
    // Joins with NUL characters; for a single file the tables pass the bare path instead, as the
    // one-file rows show.
    return (QStringList{folder} + names).join(QChar(0));
}
} // namespace

class TestFileList : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;
    // Recreated by showForm and destroyed in cleanup; the helpers below dereference it, so they
    // work only after showForm.
    std::unique_ptr<MainPanel> m_form;
    // Read by the cursorPosition function set in initTestCase; autoScroll changes it mid-drag to
    // place the pointer at a given screen row.
    int m_screenRow = kQuietScreenRow;

    // Waits until the window is exposed so visualRect and mouse events use real geometry, then
    // appends the entries and processes events so the view has heard of the new rows before
    // positions are read.
    MainPanel& showForm(const QStringList& entries = {}) {
        m_form = std::make_unique<MainPanel>(m_dialogs, testEnv());
        m_form->load();
        m_form->show();
        // Aborts the whole run, since nothing after this could work without a shown window.
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qFatal("the window was not shown");
        for (const QString& entry : entries)
            m_form->fileList().appendPath(entry);
        QCoreApplication::processEvents();
        return *m_form;
    }
    FileListModel& list() { return m_form->fileList(); }
    ListView* view() { return m_form->findChild<ListView*>(QStringLiteral("ListView1")); }
    QWidget* viewport() { return view()->viewport(); }
    QPushButton* button(const char* name) {
        return m_form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QStringList entries() { return list().entries(); }
    // Positions are one-based like the list's own API, so position 1 is model row 0.
    QRect entryRect(int position) { return view()->visualRect(list().index(position - 1)); }
    // A point on the entry, away from where a press in its middle happened.
    QPoint pointOn(int position) { return entryRect(position).center() + QPoint(10, 1); }
    // A point 20 pixels below the last entry, used for presses and moves that must hit no entry.
    QPoint emptySpaceBelowEntries() { return QPoint(20, entryRect(list().count()).bottom() + 20); }
    // The one-based position of the first selected index, or 0 when nothing is selected, matching
    // the selected columns of the data tables.
    int selectedPosition() {
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? 0 : selected.first().row() + 1;
    }
    // True only when the whole entry rectangle lies inside the viewport; a partly shown row does
    // not count.
    bool fullyVisible(int position) { return viewport()->rect().contains(entryRect(position)); }
    void clickEntry(int position) {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, entryRect(position).center());
    }
    void doubleClickEntry(int position) {
        // What the platform delivers: press, release, double-click, release.
        const QPoint at = entryRect(position).center();
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at);
    }
    // Moves over the list with no button held, as the pointer does when it just passes by.
    void hoverOver(const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    // Reads the move codes of the reordering table: a positive code is an entry position, 0 the
    // empty space below the entries, and any negative code a point 5 pixels above the viewport,
    // over the header.
    QPoint dragPoint(int code) {
        if (code > 0)
            return pointOn(code);
        if (code == 0)
            return emptySpaceBelowEntries();
        return QPoint(20, -5); // above the list, over its header
    }

private slots:
    void initTestCase() {
        testEnv().desktopFolder = [] { return kDesktop; };
        testEnv().programFolder = QDir::tempPath() + QStringLiteral("/no-such-program-folder");
        // The lambda captures this, so changing m_screenRow changes the cursor row the window
        // reads.
        testEnv().cursorPosition = [this] { return QPoint(100, m_screenRow); };
    }
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        // Reset so a row set by autoScroll cannot carry into the next slot.
        m_screenRow = kQuietScreenRow;
    }
    void cleanup() { m_form.reset(); }

    // ---- the list itself ----

    void appendKeepsOrderAndDuplicates() {
        // Duplicates and text that is no path are stored as given, and text() reads one-based
        // positions.
        MainPanel& form = showForm();
        FileListModel& l = form.fileList();
        l.appendPath("/p/b.jpg");
        l.appendPath("/p/a.jpg");
        l.appendPath("/p/b.jpg");
        l.appendPath("not even a path");
        const QStringList expected{"/p/b.jpg", "/p/a.jpg", "/p/b.jpg", "not even a path"};
        QCOMPARE(l.count(), 4);
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(l.text(i), expected.at(i - 1));
        QCoreApplication::processEvents();
        // The view counts the rows only after events have been processed.
        QCOMPARE(view()->model()->rowCount(), 4);
        // The fourth row is hit-tested at its center to prove the view shows the stored text.
        QCOMPARE(view()->indexAt(entryRect(4).center()).data().toString(),
                 QStringLiteral("not even a path"));
    }

    void oneColumnTheUserCanWiden() {
        showForm(pictures(2));
        QCOMPARE(view()->model()->columnCount(), 1);
        QCOMPARE(view()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("JPG File(s)"));
        // As wide as designed, in pixels.
        QCOMPARE(view()->columnWidth(0), 467);
        // Interactive lets the user drag the column wider.
        QCOMPARE(view()->header()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    // Position 0 and one past the last (3 for two entries) both lie outside 1 to count.
    void positionsOutsideTheListRaiseError5_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("0") << 0;
        QTest::newRow("after the last") << 3;
    }
    void positionsOutsideTheListRaiseError5() {
        QFETCH(int, position);
        FileListModel l;
        l.appendPath("a");
        l.appendPath("b");
        // Any exception other than RuntimeError escapes and fails the slot.
        try {
            l.text(position);
            QFAIL("no error");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), ErrorNumber::InvalidArgument);
        }
    }

    // Appends are only stored at first; whatever happens in between, the views must always be
    // told a consistent story.
    void viewsStayConsistentWithTheEntries() {
        FileListModel l;
        // Checks each signal the model sends against its row counts and reports any inconsistency
        // as a QtTest failure.
        QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FakeDialogs dialogs;
        ListView v(testEnv(), dialogs);
        v.setModel(&l);
        v.show();
        for (const QString& p : pictures(5))
            l.appendPath(p);
        l.setText(5, "five"); // before the views heard of any of them
        l.appendPath("six");
        // Removing position 2 drops p2, so five now sits at position 4.
        l.removeAt(2);
        QCOMPARE(l.entries(), QStringList({"/home/ann/Pictures/p1.jpg", "/home/ann/Pictures/p3.jpg",
                                           "/home/ann/Pictures/p4.jpg", "five", "six"}));
        l.appendPath("seven");
        l.appendPaths({"eight", "nine"});
        // Already 8 (five entries plus seven, eight and nine), and row 7 reads nine, before any
        // events are processed.
        QCOMPARE(l.rowCount(), 8);
        QCOMPARE(l.index(7).data().toString(), QStringLiteral("nine"));
        l.appendPath("ten");
        QCoreApplication::processEvents();
        // Nine after ten; eleven is then appended and cleared before the views hear of it, and
        // both counts must end at 0.
        QCOMPARE(l.rowCount(), 9);
        l.appendPath("eleven");
        l.clear();
        QCoreApplication::processEvents();
        QCOMPARE(l.rowCount(), 0);
        QCOMPARE(l.count(), 0);
    }

    // Matching is on exact text: letter case, a trailing space and a prefix do not match, and an
    // empty list contains nothing, not even empty text.
    void containsPath_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("contained");
        const QStringList three{"/p/a.jpg", "/p/B.jpg", "/p/c.jpg"};
        QTest::newRow("exact") << three << "/p/B.jpg" << true;
        QTest::newRow("last entry") << three << "/p/c.jpg" << true;
        QTest::newRow("other letter case") << three << "/p/b.jpg" << false;
        QTest::newRow("trailing space") << three << "/p/a.jpg " << false;
        QTest::newRow("part of an entry") << three << "/p/a" << false;
        QTest::newRow("empty list") << QStringList() << "/p/a.jpg" << false;
        QTest::newRow("empty text in an empty list") << QStringList() << "" << false;
    }
    void containsPath() {
        QFETCH(QStringList, entries);
        QFETCH(QString, path);
        QFETCH(bool, contained);
        FileListModel l;
        for (const QString& e : entries)
            l.appendPath(e);
        QCOMPARE(listContainsPath(l, path), contained);
    }

    // ---- removal ----

    void removal_data() {
        // Columns: entry count, one-based entry selected by a click, the key sequence or action
        // used, whether the window is busy, and the entries expected after.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected"); // 0: nothing selected
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = pictures(4);
        const QStringList withoutSecond{all.at(0), all.at(2), all.at(3)};
        // Delete, Shift+Delete, Ctrl+Alt+Delete and a double-click each remove the selected entry.
        QTest::newRow("Delete, middle entry") << 4 << 2 << "Delete" << false << withoutSecond;
        QTest::newRow("Delete, last entry") << 4 << 4 << "Delete" << false << all.mid(0, 3);
        QTest::newRow("Shift+Delete") << 4 << 2 << "Shift+Delete" << false << withoutSecond;
        QTest::newRow("Ctrl+Alt+Delete") << 4 << 2 << "Ctrl+Alt+Delete" << false << withoutSecond;
        QTest::newRow("double-click, middle entry")
            << 4 << 2 << "double-click" << false << withoutSecond;
        QTest::newRow("Delete, nothing selected") << 4 << 0 << "Delete" << false << all;
        QTest::newRow("Delete, empty list") << 0 << 0 << "Delete" << false << QStringList();
        QTest::newRow("double-click, empty list")
            << 0 << 0 << "double-click" << false << QStringList();
        // While busy neither Delete nor a double-click removes anything.
        QTest::newRow("Delete while busy") << 4 << 2 << "Delete" << true << all;
        QTest::newRow("double-click while busy") << 4 << 2 << "double-click" << true << all;
        // Keys other than the Delete combinations leave the list alone.
        QTest::newRow("Backspace") << 4 << 2 << "Backspace" << false << all;
        QTest::newRow("Insert") << 4 << 2 << "Insert" << false << all;
        QTest::newRow("a letter") << 4 << 2 << "x" << false << all;
    }
    void removal() {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(QString, how);
        QFETCH(bool, busy);
        QFETCH(QStringList, expected);
        MainPanel& form = showForm(pictures(count));
        // Key clicks go to the view, so it takes focus first.
        view()->setFocus();
        if (selected > 0)
            clickEntry(selected);
        QCOMPARE(selectedPosition(), selected);
        if (busy)
            form.setBusy(true);

        // With nothing selected the double-click aims at entry 1, which on an empty list hits no
        // row. The key rows parse the row's text as a key sequence and use its first combination,
        // so Ctrl+Alt+Delete sends Key_Delete with Control and Alt.
        if (how == "double-click")
            doubleClickEntry(selected > 0 ? selected : 1);
        else if (how == "x")
            QTest::keyClick(view(), Qt::Key_X);
        else
            QTest::keyClick(view(), QKeySequence(how)[0].key(),
                            QKeySequence(how)[0].keyboardModifiers());

        QCOMPARE(entries(), expected);
        // Removal shows no dialog of any kind, not only no message.
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void clearList_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("entries") << 3 << false << 0;
        QTest::newRow("empty list") << 0 << false << 0;
        QTest::newRow("busy") << 3 << true << 3;
    }
    void clearList() {
        QFETCH(int, count);
        QFETCH(bool, busy);
        QFETCH(int, countAfter);
        MainPanel& form = showForm(pictures(count));
        if (busy)
            form.setBusy(true);
        // The clear button, found by its designed object name.
        QTest::mouseClick(button("PushButton6"), Qt::LeftButton);
        QCOMPARE(list().count(), countAfter);
        QCOMPARE(view()->model()->rowCount(), countAfter);
        QVERIFY(m_dialogs.shown.isEmpty());
        // While busy the click does nothing and the window stays busy.
        if (busy)
            QVERIFY(form.isBusy());
    }

    // ---- drag reordering ----

    void dragReordering_data() {
        QTest::addColumn<QStringList>("start");
        // Columns: the starting entries, the entry clicked and pressed, the move codes of
        // dragPoint, the expected entries, and the position selected after.
        QTest::addColumn<int>("pressAt"); // entry clicked and pressed; 0: empty space, no click
        QTest::addColumn<QList<int>>("moves"); // entries; 0 empty space, -1 above the list
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        const QStringList p = pictures(5);
        // Each move onto the next entry exchanges the dragged picture with it, so dragging p1 over
        // 2, 3 and 4 walks it to position 4 and shifts p2 to p4 up by one.
        QTest::newRow("down one entry at a time")
            << p << 1 << QList<int>{2, 3, 4} << QStringList{p[1], p[2], p[3], p[0], p[4]} << 4;
        QTest::newRow("up one entry at a time")
            << p << 5 << QList<int>{4, 3} << QStringList{p[0], p[1], p[4], p[2], p[3]} << 3;
        // Jumping from 1 straight to 4 swaps those two only: p4 goes to 1, p1 to 4, and the rest
        // stay.
        QTest::newRow("a jump exchanges two entries only")
            << p << 1 << QList<int>{4} << QStringList{p[3], p[1], p[2], p[0], p[4]} << 4;
        QTest::newRow("there and back") << p << 2 << QList<int>{3, 2} << p << 2;
        // Empty space, the dragged entry itself and a point above the list change nothing.
        QTest::newRow("over empty space") << p << 3 << QList<int>{0} << p << 3;
        QTest::newRow("over the dragged entry itself") << p << 3 << QList<int>{3, 3} << p << 3;
        QTest::newRow("above the list") << p << 1 << QList<int>{-1} << p << 1;
        // An entry whose text equals the dragged one is not exchanged with it.
        QTest::newRow("over a duplicate of the dragged text")
            << QStringList{"a", "b", "a"} << 1 << QList<int>{3} << QStringList{"a", "b", "a"} << 1;
        // Pressing empty space with no earlier click drags nothing, and the selection and dragged
        // position stay 0.
        QTest::newRow("no entry clicked yet") << p << 0 << QList<int>{1, 2, 3} << p << 0;
    }
    void dragReordering() {
        QFETCH(QStringList, start);
        QFETCH(int, pressAt);
        QFETCH(QList<int>, moves);
        QFETCH(QStringList, expected);
        QFETCH(int, selected);
        showForm(start);
        const QPoint pressPoint =
            pressAt > 0 ? entryRect(pressAt).center() : emptySpaceBelowEntries();
        if (pressAt > 0)
            clickEntry(pressAt); // the item click comes before the press that drags
        QTest::mousePress(viewport(), Qt::LeftButton, {}, pressPoint);
        // The press must set listMouseDown, and the release must clear it again.
        QVERIFY(view()->listMouseDown());
        for (int code : moves)
            QTest::mouseMove(viewport(), dragPoint(code));
        // The release happens where the last move went.
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, dragPoint(moves.last()));

        QCOMPARE(entries(), expected);
        QCOMPARE(selectedPosition(), selected);
        // The view tracks the dragged entry's position, which must equal the selection after the
        // drop.
        QCOMPARE(view()->draggedPosition(), selected);
        QVERIFY(!view()->listMouseDown());
    }

    // A right-button press drags like the left one; after the release, moves with no button held
    // over other entries must exchange nothing.
    void movesAfterTheReleaseChangeNothing() {
        showForm(pictures(5));
        clickEntry(1);
        QTest::mousePress(viewport(), Qt::RightButton, {}, pointOn(1));
        QTest::mouseMove(viewport(), pointOn(2));
        QTest::mouseRelease(viewport(), Qt::RightButton, {}, pointOn(2));
        QCOMPARE(entries().at(1), pictures(5).at(0)); // any button drags
        hoverOver(pointOn(3));
        hoverOver(pointOn(4));
        QCOMPARE(entries().at(1), pictures(5).at(0));
        // The selection follows the dragged picture to position 2.
        QCOMPARE(selectedPosition(), 2);
    }

    // The dragged entry is the one last clicked; it stays that entry when others are removed,
    // and once it is removed itself no other entry takes its place.
    void theDraggedEntryIsAnEntryNotAPosition() {
        const QStringList p = pictures(5);
        showForm(p);
        clickEntry(3);
        // Removing entry 1 shifts p3 to position 2; the drag must still move p3, not whatever is
        // now at position 3.
        list().removeAt(1);
        // The press is on empty space, so the dragged entry comes from the earlier click, not from
        // the press point.
        QTest::mousePress(viewport(), Qt::LeftButton, {}, emptySpaceBelowEntries());
        QTest::mouseMove(viewport(), pointOn(1));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(1));
        // p3 and p2 exchanged: p3 is now first.
        QCOMPARE(entries(), QStringList({p[2], p[1], p[3], p[4]}));

        // Entry 2, now p2, is clicked and deleted, so no entry is dragged any more.
        clickEntry(2);
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(view()->draggedPosition(), 0);
        const QStringList before = entries();
        QTest::mousePress(viewport(), Qt::LeftButton, {}, emptySpaceBelowEntries());
        QTest::mouseMove(viewport(), pointOn(1));
        QTest::mouseMove(viewport(), pointOn(3));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(3));
        // A drag with no dragged entry leaves the list as it was.
        QCOMPARE(entries(), before);
    }

    // A conversion reads the list while it yields: dragging must not reorder it under it.
    void dragIsRefusedWhileBusy() {
        MainPanel& form = showForm(pictures(3));
        form.setBusy(true);
        auto drag = [this] {
            clickEntry(1);
            QTest::mousePress(viewport(), Qt::LeftButton, {}, entryRect(1).center());
            QTest::mouseMove(viewport(), pointOn(2));
            QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(2));
        };
        drag();
        // The busy window ignores the drag and stays busy.
        QCOMPARE(entries(), pictures(3));
        QVERIFY(form.isBusy());
        form.setBusy(false);
        drag(); // the same drag once the window is idle again
        QCOMPARE(entries().at(1), pictures(3).at(0));
    }

    void autoScroll_data() {
        QTest::addColumn<int>("screenRow");
        // Columns: the cursor's screen row, the entry scrolled to the top first, the edge where
        // the exchange happens, and whether the view must scroll.
        QTest::addColumn<int>("top"); // entry scrolled to the top first; 0: scrolled to the end
        QTest::addColumn<QString>("edge"); // the exchange happens on the top or bottom row shown
        QTest::addColumn<bool>("scrolls");
        // Rows 300 and 304 scroll up when the exchange is on the top row shown, 365 scrolls down
        // when it is on the bottom row, and 305 and 364 do not; nothing scrolls past entry 1 or
        // the last entry, or away from the edge where the exchange happens.
        QTest::newRow("row 300, exchange at 5: 4 comes into view") << 300 << 5 << "top" << true;
        QTest::newRow("row 304") << 304 << 5 << "top" << true;
        QTest::newRow("row 305 scrolls nothing") << 305 << 5 << "top" << false;
        QTest::newRow("row 300, exchange at 1") << 300 << 1 << "top" << false;
        QTest::newRow("row 364 scrolls nothing") << 364 << 5 << "bottom" << false;
        QTest::newRow("row 365: the next one comes into view") << 365 << 5 << "bottom" << true;
        QTest::newRow("row 365, exchange at the last") << 365 << 0 << "bottom" << false;
        QTest::newRow("row 300 never scrolls down") << 300 << 5 << "bottom" << false;
        QTest::newRow("row 365 never scrolls up") << 365 << 5 << "top" << false;
    }
    void autoScroll() {
        QFETCH(int, screenRow);
        QFETCH(int, top);
        QFETCH(QString, edge);
        QFETCH(bool, scrolls);
        showForm(pictures(40));
        if (top > 0)
            view()->scrollTo(list().index(top - 1), QAbstractItemView::PositionAtTop);
        else
            view()->scrollToBottom();
        QCoreApplication::processEvents();
        // Finds the entry at the top of the viewport, then grows lastShown while the next entry is
        // fully visible.
        const int firstShown = view()->indexAt(QPoint(5, 1)).row() + 1;
        int lastShown = firstShown;
        while (lastShown < list().count() && fullyVisible(lastShown + 1))
            ++lastShown;
        // At the top edge the dragged entry is the one below the hovered top entry and the
        // neighbour is the hidden one above; at the bottom edge the roles are mirrored.
        const int hovered = edge == "top" ? firstShown : lastShown;
        const int dragged = edge == "top" ? hovered + 1 : hovered - 1;
        const int neighbour = edge == "top" ? hovered - 1 : hovered + 1;
        // Both must be fully shown for the click and move to hit them, and a scrolling row needs
        // its neighbour hidden first so that only the scroll can reveal it.
        QVERIFY(fullyVisible(dragged) && fullyVisible(hovered));
        if (scrolls)
            QVERIFY(!fullyVisible(neighbour));

        clickEntry(dragged);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, entryRect(dragged).center());
        const int scrolledBefore = view()->verticalScrollBar()->value();
        // Set after the press, so only the move sees the new row.
        m_screenRow = screenRow;
        QTest::mouseMove(viewport(), pointOn(hovered));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(hovered));

        // The exchange must happen whether or not the view scrolls.
        QCOMPARE(list().text(hovered), pictures(40).at(dragged - 1)); // the exchange happened
        QCOMPARE(view()->verticalScrollBar()->value() != scrolledBefore, scrolls);
        if (scrolls)
            QVERIFY(fullyVisible(neighbour));
    }

    // ---- marks after a run, tool tips ----

    void marksShowTheOutcome() {
        // Converted and Failed get different non-null icons and None gets none; the tool tip adds
        // an outcome line, naming the reason for a failure, and the accessible description repeats
        // the tip.
        FileListModel l;
        QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
        l.appendPaths(pictures(3));
        l.setOutcome(1, FileListModel::Outcome::Converted);
        l.setOutcome(3, FileListModel::Outcome::Failed, "improper image header");
        // These lambdas take zero-based model rows while setOutcome takes one-based positions:
        // position 3 is row 2.
        auto icon = [&](int row) { return l.index(row).data(Qt::DecorationRole).value<QIcon>(); };
        auto tip = [&](int row) { return l.index(row).data(Qt::ToolTipRole).toString(); };
        QVERIFY(!icon(0).isNull());
        QVERIFY(icon(1).isNull());
        QVERIFY(!icon(2).isNull());
        QVERIFY(icon(0).cacheKey() != icon(2).cacheKey());
        QCOMPARE(tip(0), pictures(3).at(0) + "\nConverted");
        QCOMPARE(tip(1), pictures(3).at(1));
        QCOMPARE(tip(2), pictures(3).at(2) + "\nNot converted: improper image header");
        QCOMPARE(l.index(2).data(Qt::AccessibleDescriptionRole).toString(), tip(2));
        QCOMPARE(l.outcome(3), FileListModel::Outcome::Failed);
        QCOMPARE(l.outcomeReason(3), QStringLiteral("improper image header"));

        // clearOutcomes removes each mark and its tip line but keeps the entries.
        l.clearOutcomes();
        for (int row = 0; row < 3; ++row) {
            QVERIFY(icon(row).isNull());
            QCOMPARE(tip(row), pictures(3).at(row));
        }
        try {
            // Position 4 lies past the three entries.
            l.setOutcome(4, FileListModel::Outcome::Failed);
            QFAIL("no error");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), ErrorNumber::InvalidArgument);
        }
    }

    // A mark belongs to its picture: it moves with exchanges and removals, and goes with a new
    // text or a cleared list.
    void marksTravelWithTheirEntries() {
        using O = FileListModel::Outcome;
        FileListModel l;
        QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList p = pictures(5);
        for (const QString& path : p)
            l.appendPath(path); // marks may come before the views heard of the entries
        l.setOutcome(2, O::Failed, "r2");
        l.setOutcome(4, O::Converted);
        auto outcomes = [&] {
            QList<O> all;
            for (int i = 1; i <= l.count(); ++i)
                all << l.outcome(i);
            return all;
        };
        // Exchanging 2 and 3 moves p2, with its Failed mark and reason, to position 3.
        l.exchange(2, 3);
        QCOMPARE(l.text(3), p[1]);
        QCOMPARE(outcomes(), QList<O>({O::None, O::None, O::Failed, O::Converted, O::None}));
        QCOMPARE(l.outcomeReason(3), QStringLiteral("r2"));
        // Removing position 1 shifts every remaining mark up by one.
        l.removeAt(1);
        QCOMPARE(outcomes(), QList<O>({O::None, O::Failed, O::Converted, O::None}));
        // Removing position 2 takes the Failed mark with it.
        l.removeAt(2);
        QCOMPARE(outcomes(), QList<O>({O::None, O::Converted, O::None}));
        // A new text at position 2 drops the Converted mark, and the appended entry starts
        // unmarked.
        l.setText(2, "another picture");
        l.appendPath("new");
        QCOMPARE(outcomes(), QList<O>({O::None, O::None, O::None, O::None}));
        l.setOutcome(4, O::Failed, "r4");
        // A mark set before the clear does not reach an entry appended afterwards.
        l.clear();
        l.appendPath("after the clear");
        QCOMPARE(outcomes(), QList<O>({O::None}));
    }

    // A drag reorder is an exchange, so the Failed mark moves with picture 1 to position 2 and
    // position 1 is left unmarked.
    void aDraggedEntryTakesItsMarkAlong() {
        showForm(pictures(3));
        list().setOutcome(1, FileListModel::Outcome::Failed, "damaged");
        clickEntry(1);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, entryRect(1).center());
        QTest::mouseMove(viewport(), pointOn(2));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(2));
        QCOMPARE(list().text(2), pictures(3).at(0));
        QCOMPARE(list().outcome(2), FileListModel::Outcome::Failed);
        QCOMPARE(list().outcome(1), FileListModel::Outcome::None);
    }

    // Each row's tool tip is its whole path, readable also when the name is not UTF-8; the
    // list's own tip stays on the empty area. Long paths give way in the middle.
    void rowToolTipsShowTheWholePath() {
        // A 120-character folder name makes the path long enough to be shortened in the row.
        const QString longPath = QStringLiteral("/home/ann/Pictures/") + QString(120, 'x') +
                                 QStringLiteral("/Lighthouse at dawn.jpg");
        // Holds a byte that is not valid UTF-8 on its own.
        const QString notUtf8 = pathFromBytes("/home/ann/caf\xe9/Sunset.jpg");
        showForm({longPath, notUtf8});
        list().setOutcome(2, FileListModel::Outcome::Failed, "improper image header");
        // Hides any shown tip, sends a ToolTip help event to the viewport at the point, and
        // returns the tip text, or empty text when no tip appears.
        auto toolTipAt = [&](const QPoint& at) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, at, viewport()->mapToGlobal(at));
            QApplication::sendEvent(viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(toolTipAt(pointOn(1)), longPath);
        // The tip shows the replacement character U+FFFD in place of the byte, then the failure
        // reason on a second line.
        QCOMPARE(toolTipAt(pointOn(2)),
                 QStringLiteral("/home/ann/caf\uFFFD/Sunset.jpg\nNot converted: improper image "
                                "header"));
        // Over empty space the view's own tip is shown.
        QCOMPARE(toolTipAt(emptySpaceBelowEntries()), view()->toolTip());
        QVERIFY(view()->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
        // Long texts are shortened in the middle, so the file name at the end stays visible.
        QCOMPARE(view()->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(list().text(2), notUtf8); // what is shown is not what is kept
        // Hidden so the tip does not linger into the next slot.
        QToolTip::hideText();
    }

    // ---- pointers ----

    void movingOverTheListResetsTheWindowPointer_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Qt::CursorShape>("after");
        QTest::newRow("hand") << false << Qt::ArrowCursor;
        QTest::newRow("busy") << true << Qt::WaitCursor;
    }
    // Hovering the Start button gives a pointing hand, or the wait pointer when busy; moving over
    // an entry or the empty space below resets the window pointer to the arrow, or keeps the wait
    // pointer, and leaves the busy state alone.
    void movingOverTheListResetsTheWindowPointer() {
        QFETCH(bool, busy);
        QFETCH(Qt::CursorShape, after);
        MainPanel& form = showForm(pictures(3));
        form.setBusy(busy);
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        // Sent with no button held, so only the hover handling runs.
        QMouseEvent overButton(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                               Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(start, &overButton);
        QCOMPARE(form.cursor().shape(), busy ? Qt::WaitCursor : Qt::PointingHandCursor);
        hoverOver(pointOn(2));
        QCOMPARE(form.cursor().shape(), after);
        hoverOver(emptySpaceBelowEntries());
        QCOMPARE(form.cursor().shape(), after);
        QCOMPARE(form.isBusy(), busy);
    }

    // During a press the pointer comes from drag.ico in the program folder when that file is a
    // readable picture, 48 by 48 here, and otherwise from a built-in 32 by 32 bitmap.
    void theListPointerDuringADrag_data() {
        QTest::addColumn<QByteArray>("dragIco"); // "" no file, "picture", or "garbage"
        QTest::addColumn<QSize>("pointerSize");
        QTest::newRow("drag.ico beside the program") << QByteArray("picture") << QSize(48, 48);
        QTest::newRow("no drag.ico: the built-in one") << QByteArray() << QSize(32, 32);
        QTest::newRow("unreadable drag.ico") << QByteArray("garbage") << QSize(32, 32);
    }
    void theListPointerDuringADrag() {
        QFETCH(QByteArray, dragIco);
        QFETCH(QSize, pointerSize);
        QTemporaryDir programDir;
        QVERIFY(programDir.isValid());
        const QString file = programDir.filePath("drag.ico");
        if (dragIco == "picture") {
            QImage picture(48, 48, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            // The save must succeed, or this row would only repeat the no-file case.
            QVERIFY(picture.save(file, "ICO"));
        } else if (dragIco == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        // Pointed at the temporary folder before the window is built, and set back to the folder
        // that does not exist once the press is over, so other slots find no drag.ico.
        testEnv().programFolder = programDir.path();
        showForm(pictures(3));
        QCOMPARE(view()->listPointer(), int(ListView::Arrow));
        // A press on an entry is enough to switch the pointer; no move is needed.
        QTest::mousePress(viewport(), Qt::LeftButton, {}, entryRect(2).center());
        const QCursor during = viewport()->cursor();
        const int codeDuring = view()->listPointer();
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, entryRect(2).center());
        testEnv().programFolder = QDir::tempPath() + QStringLiteral("/no-such-program-folder");

        // The comparisons come after the program folder is restored, so a failure cannot leave it
        // pointing at the temporary folder, which is removed when the slot returns.
        QCOMPARE(codeDuring, int(ListView::DragPointer));
        QCOMPARE(during.shape(), Qt::BitmapCursor);
        QCOMPARE(during.pixmap().size(), pointerSize);
        // After the release the list is back to the arrow.
        QCOMPARE(view()->listPointer(), int(ListView::Arrow));
        QCOMPARE(viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    // Whatever turned dragging out of the list on, clicking an entry turns it off again.
    void clickingAnEntryStopsDraggingOutOfTheList() {
        showForm(pictures(3));
        // Off as soon as the window is shown.
        QVERIFY(!view()->dragEnabled());
        view()->setDragEnabled(true);
        clickEntry(1);
        QVERIFY(!view()->dragEnabled());
    }

    // ---- Add JPG File(s) ----

    void addFiles_data() {
        // Columns: what the fake open dialog returns, the entries already listed, whether the
        // window is busy, the entries expected after, and the messages expected.
        QTest::addColumn<QString>("dialogResult");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");
        const QStringList listed{"/home/ann/listed.jpg"};
        // An empty result means the dialog was cancelled, so nothing is added.
        QTest::newRow("cancel") << "" << listed << false << listed << QStringList();
        QTest::newRow("one file") << "/home/ann/Pictures/Cat 1.JPG" << listed << false
                                  << QStringList{listed[0], "/home/ann/Pictures/Cat 1.JPG"}
                                  << QStringList();
        // A single path, which holds no NUL, is added exactly as returned, double slash included.
        QTest::newRow("one file is taken as it comes")
            << "/home/ann//odd.jpg" << QStringList() << false << QStringList{"/home/ann//odd.jpg"}
            << QStringList();
        QTest::newRow("three files in one folder")
            << selection("/home/ann/Pictures", {"b.jpg", "a.JPEG", "c d.jpg"}) << listed << false
            << QStringList{listed[0], "/home/ann/Pictures/b.jpg", "/home/ann/Pictures/a.JPEG",
                           "/home/ann/Pictures/c d.jpg"}
            << QStringList();
        // With the root as the folder the names join without a doubled slash.
        QTest::newRow("two files in the root")
            << selection("/", {"x.jpg", "y.jpg"}) << QStringList() << false
            << QStringList{"/x.jpg", "/y.jpg"} << QStringList();
        // A path already listed is listed again.
        QTest::newRow("a file already listed")
            << listed[0] << listed << false << QStringList{listed[0], listed[0]} << QStringList();
        // Unlike removal and clearing, adding works while busy.
        QTest::newRow("while busy")
            << "/p/a.jpg" << QStringList() << true << QStringList{"/p/a.jpg"} << QStringList();
        QString names;
        QStringList many;
        // Names are added until the NUL-joined result passes 30000 characters; that result must
        // show kTooManyFiles and add nothing.
        for (int i = 0; names.size() < 30000; ++i) {
            many << QStringLiteral("picture number %1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            names = selection("/home/ann/Pictures", many);
        }
        QTest::newRow("over 30000 characters")
            << names << listed << false << listed << QStringList{kTooManyFiles};
        // Pads the last name with c characters until the whole result is exactly 30000 characters,
        // which is still accepted; section(QChar(0), 2) recovers that padded third field as the
        // second name.
        QString exactly = selection("/home/ann/Pictures", {"a.jpg", "b.jpg"});
        exactly += QString(30000 - exactly.size(), QLatin1Char('c'));
        QTest::newRow("exactly 30000 characters")
            << exactly << QStringList() << false
            << QStringList{"/home/ann/Pictures/a.jpg",
                           "/home/ann/Pictures/" + exactly.section(QChar(0), 2)}
            << QStringList();
    }
    void addFiles() {
        QFETCH(QString, dialogResult);
        QFETCH(QStringList, before);
        QFETCH(bool, busy);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);
        MainPanel& form = showForm(before);
        if (busy)
            form.setBusy(true);
        // The fake hands this result to the next open dialog it shows.
        m_dialogs.openResults << dialogResult;
        // The Add JPG File(s) button, found by its designed object name.
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);

        QCOMPARE(entries(), expected);
        QCOMPARE(m_dialogs.messages(), messages);
        // The first dialog shown is the open dialog with the designed title and a filter in
        // description|pattern form.
        QCOMPARE(m_dialogs.shown.first().kind, QStringLiteral("open"));
        QCOMPARE(m_dialogs.shown.first().title,
                 QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        QCOMPARE(m_dialogs.shown.first().text,
                 QStringLiteral("JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|"));
        // A message, when shown, is a plain box: the application title, no icon and only OK.
        if (!messages.isEmpty()) {
            QCOMPARE(m_dialogs.shown.last().title, Dialogs::applicationTitle());
            QCOMPARE(m_dialogs.shown.last().icon, Dialogs::Icon::None);
            QCOMPARE(m_dialogs.shown.last().buttons, Dialogs::Buttons::Ok);
        }
    }

    // When the open dialog raises a RuntimeError, a single Application Error box appears whose
    // text names the click handler and a line, and no entry is added.
    void otherDialogErrorsShowTheCommonBox() {
        showForm();
        // Called for each dialog the fake shows; raising here makes the open call itself fail.
        m_dialogs.onShow = [](const FakeDialogs::Shown& shown) {
            if (shown.kind == "open")
                raiseError(ErrorNumber::PermissionDenied);
        };
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().contains(
            "in Quillon2021/08/31.Form1.PushButton1_Click at line 112"));
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Application Error"));
        QCOMPARE(list().count(), 0);
    }

    // The real dialog: Qt's own, which must offer .JPG as well as .jpg, and whose selection
    // comes back as folder NUL name NUL name.
    void theRealDialogOffersPicturesInAnyLetterCase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Seven empty files: five with .jpg or .jpeg in mixed letter case, plus a .png and a .txt
        // that must not be offered.
        for (const char* name : {"a.JPG", "b.jpeg", "c.Jpg", "d.png", "e.JPEG", "f.jpg", "g.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList offered;
        QString title;
        // Bounds the wait for the dialog, which runs its own event loop.
        QDeadlineTimer deadline(30000);
        QTimer poll;
        poll.setInterval(20);
        // openFileNames blocks inside the modal dialog, so this timer, started before the call,
        // finds the dialog as the active modal widget and drives it from within its loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (deadline.hasExpired() && dialog)
                dialog->reject(); // fail rather than hang
            if (!dialog)
                return;
            // Stops polling once the dialog is found so the handler runs only once.
            poll.stop();
            title = dialog->windowTitle();
            // The folder is listed once the dialog's model says it has read all of it; only
            // then does a count of what is offered prove that nothing else is.
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model);
            QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
            // The spy exists before the directory is set, so it cannot miss the load.
            dialog->setDirectory(dir.path());
            auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
            // At least five rows, the number of picture files.
            QTRY_VERIFY_WITH_TIMEOUT(
                !loaded.isEmpty() && files->model()->rowCount(files->rootIndex()) >= 5, 30000);
            // One more pass of events so any late rows are in before counting.
            QCoreApplication::processEvents();
            for (int r = 0; r < files->model()->rowCount(files->rootIndex()); ++r)
                offered << files->model()->index(r, 0, files->rootIndex()).data().toString();
            // Two quoted names typed into the name box select both files.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("\"a.JPG\" \"c.Jpg\""));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        poll.start();
        QtDialogs dialogs;
        const QString result =
            dialogs.openFileNames("Add File(s) - Hold Ctrl to select multiple files",
                                  "JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|", 30000);

        QCOMPARE(title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        // Sorted because the dialog's order is not part of what is checked.
        offered.sort();
        QCOMPARE(offered, QStringList({"a.JPG", "b.jpeg", "c.Jpg", "e.JPEG", "f.jpg"}));
        // Two files in one folder come back as the folder, NUL, a.JPG, NUL, c.Jpg.
        QCOMPARE(result, selection(dir.path(), {"a.JPG", "c.Jpg"}));
    }

    // What the real dialog hands back is joined into folder NUL names; names typed with paths
    // of their own still join back into the paths that were picked.
    void selectionJoinsBackIntoThePickedPaths_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("joined");
        const QChar nul(0);
        // A single file comes back as its path alone.
        QTest::newRow("one") << QStringList{"/p/a.jpg"} << "/p/a.jpg";
        QTest::newRow("one folder")
            << QStringList{"/p/a.jpg", "/p/b.JPG"} << QString("/p%1a.jpg%1b.JPG").arg(nul);
        // Files in different folders share their longest common folder, and each name keeps the
        // rest of its path.
        QTest::newRow("two folders")
            << QStringList{"/p/q/a.jpg", "/p/r/b.jpg"} << QString("/p%1q/a.jpg%1r/b.jpg").arg(nul);
        // Only the root is shared, so the folder is / and each name keeps its folders.
        QTest::newRow("nothing shared but the root")
            << QStringList{"/a.jpg", "/srv/b.jpg"} << QString("/%1a.jpg%1srv/b.jpg").arg(nul);
    }
    // The joined text is then fed back through the add-pictures steps, which must split it into
    // the same paths in the same order.
    void selectionJoinsBackIntoThePickedPaths() {
        QFETCH(QStringList, files);
        QFETCH(QString, joined);
        QCOMPARE(joinSelection(files), joined);
        FakeDialogs dialogs;
        dialogs.openResults << joined;
        FileListModel list;
        addPicturesFromDialog(
            dialogs, DesignedNames::stepsOf<AddFilesStep>(DesignedNames::Handler::kAddPictures),
            list);
        QCOMPARE(list.entries(), files);
    }
};

// Supplies main with the application object; the moc include below is needed because the class
// declares Q_OBJECT in a .cpp file.
QTEST_MAIN(TestFileList)
#include "test_filelist.moc"
