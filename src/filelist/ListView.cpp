#include "ListView.h"

#include "BusyState.h"
#include "FileListModel.h"

#include "platform/DataFiles.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <exception>

namespace {
// List events have no trap of their own and must never let an error out into Qt's event loop:
// the error box names the event, and the list stays as the failing step left it.
template <typename Body> void atEventEdge(Dialogs& dialogs, const QString& place, Body&& body) {
    runGuarded(dialogs, place, body);
}

bool isMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}
} // namespace

ListView::ListView(const Environment& environment, Dialogs& dialogs, QWidget* parent)
    : QTreeView(parent), m_environment(environment), m_dialogs(dialogs) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps appends and scrolling cheap with very long lists
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The file name at the end of a long path matters most; the middle gives way.
    setTextElideMode(Qt::ElideMiddle);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Entries are moved by exchanging texts, never dragged out of the list.
    setDragEnabled(false);
    // Moving over the list without a button pressed resets the window's pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

FileListModel* ListView::fileList() const {
    return qobject_cast<FileListModel*>(model());
}

int ListView::draggedPosition() const {
    return m_draggedEntry.isValid() ? m_draggedEntry.row() + 1 : 0;
}

bool ListView::isWindowBusy() const {
    return m_busy && m_busy->isBusy();
}

void ListView::removeSelectedEntry() {
    // A conversion reads the list while it yields; the list must not shrink under it.
    if (isWindowBusy())
        return;
    FileListModel* list = fileList();
    if (!list || list->count() == 0)
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    list->removeAt(selected.first().row() + 1);
}

bool ListView::viewportEvent(QEvent* event) {
    // Whatever the pointer does must act on every entry appended so far, also on those the
    // view has not been told about yet.
    if (isMouseEvent(event->type()))
        if (FileListModel* list = fileList())
            list->announcePending();
    return QTreeView::viewportEvent(event);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (FileListModel* list = fileList())
        list->announcePending();
    if (event->key() == Qt::Key_Delete) {
        // Shift, Ctrl and Alt make no difference.
        atEventEdge(m_dialogs, m_places.keyDown, [this] { removeSelectedEntry(); });
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair already selected the entry; the second one removes it.
    atEventEdge(m_dialogs, m_places.doubleClick, [this] { removeSelectedEntry(); });
    event->accept();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    m_listMouseDown = true;
    QTreeView::mousePressEvent(event); // selects the entry under the pointer
    if (event->button() == Qt::LeftButton && entryAt(event->position().toPoint()).isValid())
        atEventEdge(m_dialogs, m_places.itemClick, [this] { itemClick(); });
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    m_listMouseDown = false;
    setListPointer(Arrow);
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // A press selects; the release that ends a drag must not move the selection to wherever
    // the pointer was let go.
    if (event && event->type() == QEvent::MouseButtonRelease)
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void ListView::itemClick() {
    setListPointer(DragPointer);
    setDragEnabled(false);
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    m_draggedEntry = selected.isEmpty() ? QModelIndex() : selected.first();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    atEventEdge(m_dialogs, m_places.mouseMove, [&] {
        emit hovered();
        if (m_listMouseDown)
            dragOver(event->position().toPoint());
    });
    // With a button held the view would select whatever passes under the pointer and scroll
    // to it; while dragging only the exchange above selects, and only its rule scrolls.
    if (event->buttons() == Qt::NoButton)
        QTreeView::mouseMoveEvent(event);
}

void ListView::dragOver(const QPoint& position) {
    // A conversion reads the list while it yields; its order must not change under it.
    if (isWindowBusy())
        return;
    FileListModel* list = fileList();
    const QModelIndex hovered = entryAt(position);
    if (!list || !hovered.isValid() || !m_draggedEntry.isValid())
        return;
    const int hoveredPosition = hovered.row() + 1;
    const int draggedPosition = m_draggedEntry.row() + 1;
    // Equal texts: still over the dragged entry (or over a duplicate of it).
    if (list->text(draggedPosition) == list->text(hoveredPosition))
        return;
    list->exchange(draggedPosition, hoveredPosition);
    selectWithoutScrolling(hovered);
    m_draggedEntry = hovered;
    scrollNeighbourIntoView(hoveredPosition);
}

QModelIndex ListView::entryAt(const QPoint& position) const {
    // While the button is held the moves keep coming when the pointer leaves the list; out
    // there no entry is under it.
    if (!viewport()->rect().contains(position))
        return {};
    return indexAt(position);
}

void ListView::selectWithoutScrolling(const QModelIndex& entry) {
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    setAutoScroll(autoScrolls);
}

void ListView::scrollNeighbourIntoView(int hoveredPosition) {
    // The rule goes by the pointer's row on the whole screen, not by its place in the list.
    const int screenY =
        (m_environment.cursorPosition ? m_environment.cursorPosition() : QCursor::pos()).y();
    const int count = fileList()->count();
    if (screenY < kScrollUpBelowY && hoveredPosition - 1 > 0)
        scrollTo(model()->index(hoveredPosition - 2, 0));
    else if (screenY >= kScrollDownFromY && hoveredPosition + 1 <= count)
        scrollTo(model()->index(hoveredPosition, 0));
}

void ListView::setListPointer(int code) {
    m_listPointer = code;
    if (code == DragPointer)
        viewport()->setCursor(loadDragPointer());
    else
        viewport()->unsetCursor(); // the arrow, or the window's hourglass while it is busy
}

QCursor ListView::loadDragPointer() const {
    // Read on every click, so a replaced "drag.ico" shows at once; without a usable one the
    // list falls back on its built-in picture, then on a standard pointer.
    QPixmap picture(findDataFile(m_environment, QStringLiteral("drag.ico")));
    if (picture.isNull())
        picture = QPixmap(QStringLiteral(":/drag.ico"));
    if (picture.isNull())
        return QCursor(Qt::SizeVerCursor);
    return QCursor(picture);
}
