#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QTreeView>

#include "ListEventPlaces.h"

class FileListModel;
class BusyState;

// The file list on screen: one column of plain path texts, smooth with 100,000 entries.
//
// Besides showing the list it edits it: Delete or a double-click removes the selected entry,
// and an entry can be moved up or down by clicking it and dragging with the button held (its
// text is exchanged with the text under the pointer, one entry at a time). None of these
// change the list while the window is busy. Long paths lose their middle, not their file name;
// each row's tool tip is the whole path (and its mark after a run).
class Dialogs;
struct Environment;

class ListView : public QTreeView {
    Q_OBJECT
public:
    // The list's own pointer: the arrow, or the drag pointer once an entry has been clicked.
    enum ListPointer { Arrow = 1, DragPointer = 99 };

    ListView(const Environment& environment, Dialogs& dialogs, QWidget* parent = nullptr);

    FileListModel* fileList() const;

    // Whether the window is busy, which holds the list still.
    void setBusyState(const BusyState* busy) { m_busy = busy; }
    // Where an error in one of the list's events is said to have happened.
    void setEventPlaces(ListEventPlaces places) { m_places = std::move(places); }
    const ListEventPlaces& eventPlaces() const { return m_places; }

    // Removes the selected entry, unless the window is busy; nothing when none is selected.
    void removeSelectedEntry();

    bool listMouseDown() const { return m_listMouseDown; }
    // 1-based position of the entry being dragged, 0 when there is none.
    int draggedPosition() const;
    int listPointer() const { return m_listPointer; }

    // The screen rows above and below which a drag scrolls the neighbouring entry into view.
    static constexpr int kScrollUpBelowY = 305;
    static constexpr int kScrollDownFromY = 365;

signals:
    // The pointer moved over the list.
    void hovered();

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool isWindowBusy() const;
    void itemClick();
    void dragOver(const QPoint& position);
    QModelIndex entryAt(const QPoint& position) const;
    void selectWithoutScrolling(const QModelIndex& entry);
    void scrollNeighbourIntoView(int hoveredPosition);
    void setListPointer(int code);
    QCursor loadDragPointer() const;

    const Environment& m_environment;
    Dialogs& m_dialogs;
    const BusyState* m_busy = nullptr;
    ListEventPlaces m_places;
    bool m_listMouseDown = false;
    // The entry being dragged. It follows its row when entries above it are removed and
    // becomes invalid when that entry itself is removed or the list is cleared, which ends the
    // drag instead of moving some other entry.
    QPersistentModelIndex m_draggedEntry;
    int m_listPointer = Arrow;
};
