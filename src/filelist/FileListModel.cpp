/*
 * Holds the list's path texts and the conversion marks of some of them, and presents them to Qt
 * views as a one-column model. The views only know the first m_shownRows entries. appendPath
 * stores a path and queues a single announcement for the next event-loop turn. Every other change
 * first calls announcePending, so its row numbers and index() calls refer to rows the views
 * already know. Public calls count positions from 1 and are checked by checkPosition. Marks live
 * in a hash keyed by row and are moved by hand when rows are exchanged or removed.
 */
#include "FileListModel.h"

#include "platform/PathBytes.h"
#include "platform/RuntimeError.h"

#include <QIcon>

#include <algorithm>

namespace {
// The desktop's own pictures where its icon theme has them, else the program's.
QIcon markIcon(FileListModel::Outcome outcome) {
    // Each icon is built once, on first use; the fallback chain is emblem-ok, then dialog-ok, then
    // the bundled picture.
    static const QIcon converted =
        QIcon::fromTheme(QStringLiteral("emblem-ok"),
                         QIcon::fromTheme(QStringLiteral("dialog-ok"),
                                          QIcon(QStringLiteral(":/marks/converted.png"))));
    static const QIcon failed = QIcon::fromTheme(QStringLiteral("dialog-error"),
                                                 QIcon(QStringLiteral(":/marks/failed.png")));
    return outcome == FileListModel::Outcome::Failed ? failed : converted;
}
} // namespace

void FileListModel::appendPath(const QString& path) {
    m_entries.append(path);
    scheduleAnnouncement();
}

void FileListModel::scheduleAnnouncement() {
    // However many appends happen before the event loop runs, only one call is queued; 100,000
    // appendPath calls make a single insertion of 100,000 rows.
    if (m_announcementScheduled)
        return;
    m_announcementScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcementScheduled = false;
            announcePending();
        },
        Qt::QueuedConnection);
}

void FileListModel::announcePending() {
    const int total = int(m_entries.size());
    // Nothing is pending, for example after appendPaths, removeAt or clear has already brought
    // m_shownRows up to the entry count.
    if (m_shownRows >= total)
        return;
    // With 10 rows shown and 25 entries, the views hear of rows 10 to 24.
    beginInsertRows(QModelIndex(), m_shownRows, total - 1);
    m_shownRows = total;
    endInsertRows();
}

void FileListModel::appendPaths(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // Pending rows are announced first, so the batch's insertion begins right after rows the views
    // know. With 10 shown, 15 stored and 3 appended, rows 10 to 14 are announced, then rows 15 to
    // 17 are inserted.
    announcePending();
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row + int(paths.size()) - 1);
    m_entries.append(paths);
    m_shownRows = int(m_entries.size());
    endInsertRows();
}

void FileListModel::checkPosition(int position) const {
    // Only positions 1 to count() are valid; 0 and count()+1 both raise InvalidArgument.
    if (position < 1 || position > m_entries.size())
        raiseError(ErrorNumber::InvalidArgument,
                   tr("Index out of bounds: entry %1 of %2").arg(position).arg(m_entries.size()));
}

QString FileListModel::text(int position) const {
    checkPosition(position);
    return m_entries.at(position - 1);
}

void FileListModel::setText(int position, const QString& text) {
    checkPosition(position);
    // index() returns an invalid index for a row at or beyond rowCount(), so any pending rows must
    // be announced before the row is addressed.
    announcePending();
    m_entries[position - 1] = text;
    m_marks.remove(position - 1);
    const QModelIndex i = index(position - 1);
    emit dataChanged(i, i);
}

void FileListModel::exchange(int position, int otherPosition) {
    checkPosition(position);
    checkPosition(otherPosition);
    announcePending();
    const int row = position - 1;
    const int otherRow = otherPosition - 1;
    m_entries.swapItemsAt(row, otherRow);
    // Both marks are taken out before either is put back, so one cannot overwrite the other. A
    // missing key yields a mark of None, which is not reinserted: if row 2 is Failed and row 5 is
    // unmarked, afterwards row 5 is Failed and row 2 has no mark.
    const Mark mark = m_marks.take(row);
    const Mark otherMark = m_marks.take(otherRow);
    if (otherMark.outcome != Outcome::None)
        m_marks.insert(row, otherMark);
    if (mark.outcome != Outcome::None)
        m_marks.insert(otherRow, mark);
    // Two single-row signals leave the rows between the two entries alone.
    emit dataChanged(index(row), index(row));
    emit dataChanged(index(otherRow), index(otherRow));
}

void FileListModel::removeAt(int position) {
    checkPosition(position);
    announcePending();
    const int row = position - 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    // Once announcePending has run, shown and stored counts were equal, so both drop by one here.
    m_shownRows = int(m_entries.size());
    if (!m_marks.isEmpty()) {
        // The marks below the removed entry move up with their entries.
        QHash<int, Mark> moved;
        moved.reserve(m_marks.size());
        // Keys above the removed row shift down by one: with marks at rows 1 and 4, removing row 2
        // leaves marks at rows 1 and 3. A mark on row 2 itself is dropped.
        for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
            if (it.key() != row)
                moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
        m_marks = std::move(moved);
    }
    endRemoveRows();
}

void FileListModel::clear() {
    // A reset also discards entries that were never announced; a queued announcement that arrives
    // later finds nothing to do.
    beginResetModel();
    m_entries.clear();
    m_marks.clear();
    m_shownRows = 0;
    endResetModel();
}

void FileListModel::setOutcome(int position, Outcome outcome, const QString& reason) {
    checkPosition(position);
    announcePending();
    // None removes the key, so the hash only ever holds marked rows.
    if (outcome == Outcome::None)
        m_marks.remove(position - 1);
    else
        m_marks.insert(position - 1, {outcome, reason});
    markChanged(position - 1);
}

void FileListModel::clearOutcomes() {
    if (m_marks.isEmpty())
        return;
    // The keys are read before the clear, then one signal spans the lowest to the highest marked
    // row. Marks at rows 3, 40 and 7 repaint rows 3 to 40.
    const QList<int> rows = m_marks.keys();
    m_marks.clear();
    const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
    emit dataChanged(index(*first), index(*last), {Qt::DecorationRole, Qt::ToolTipRole});
}

FileListModel::Outcome FileListModel::outcome(int position) const {
    checkPosition(position);
    // value() on a missing row returns a default Mark, so an unmarked entry reports None with an
    // empty reason.
    return m_marks.value(position - 1).outcome;
}

QString FileListModel::outcomeReason(int position) const {
    checkPosition(position);
    return m_marks.value(position - 1).reason;
}

void FileListModel::markChanged(int row) {
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DecorationRole, Qt::ToolTipRole});
}

QString FileListModel::toolTip(int row) const {
    QString path = displayPath(m_entries.at(row));
    // The row is turned back into a 1-based position for the checked calls below.
    const int position = row + 1;
    const QString reason = outcomeReason(position);
    switch (outcome(position)) {
    case Outcome::None:
        return path;
    case Outcome::Converted:
        // An empty reason means a plain conversion; any reason is shown as a warning.
        return reason.isEmpty() ? tr("%1\nConverted").arg(path)
                                : tr("%1\nConverted with a warning: %2").arg(path, reason);
    case Outcome::Failed:
        break;
    }
    // Failed leaves the switch and is answered here.
    return tr("%1\nNot converted: %2").arg(path, reason);
}

void FileListModel::setHeader(const QString& header) {
    m_header = header;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // Views see only the announced rows; since the list is flat, a valid parent has no children.
    return parent.isValid() ? 0 : m_shownRows;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shownRows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayPath(m_entries.at(index.row()));
    case Qt::ToolTipRole:
        return toolTip(index.row());
    case Qt::DecorationRole:
        // A list that was never converted skips the hash lookup for every painted row.
        if (m_marks.isEmpty())
            return {};
        if (const auto mark = m_marks.constFind(index.row()); mark != m_marks.cend())
            return markIcon(mark->outcome);
        return {};
    case Qt::AccessibleDescriptionRole:
        // A screen reader hears the mark that a sighted user sees.
        return m_marks.contains(index.row()) ? toolTip(index.row()) : QVariant();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header;
    return {};
}

bool listContainsPath(const FileListModel& list, const QString& path) {
    // This is a linear, case-sensitive scan that also covers entries the views have not been told
    // about.
    return list.entries().contains(path);
}
