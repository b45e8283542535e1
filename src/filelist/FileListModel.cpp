#include "FileListModel.h"

#include "platform/RuntimeError.h"

void FileListModel::AppendPath(const QString& path) {
    m_entries.append(path);
    scheduleAnnouncement();
}

void FileListModel::scheduleAnnouncement() {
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
    const int total = m_entries.size();
    if (m_shownRows >= total)
        return;
    beginInsertRows(QModelIndex(), m_shownRows, total - 1);
    m_shownRows = total;
    endInsertRows();
}

void FileListModel::appendPaths(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    announcePending();
    const int row = m_entries.size();
    beginInsertRows(QModelIndex(), row, row + paths.size() - 1);
    m_entries.append(paths);
    m_shownRows = m_entries.size();
    endInsertRows();
}

void FileListModel::checkPosition(int position) const {
    if (position < 1 || position > m_entries.size())
        raiseError(ErrorNumber::InvalidArgument,
                   QStringLiteral("Index out of bounds: entry %1 of %2")
                       .arg(position)
                       .arg(m_entries.size()));
}

QString FileListModel::text(int position) const {
    checkPosition(position);
    return m_entries.at(position - 1);
}

void FileListModel::setText(int position, const QString& text) {
    checkPosition(position);
    announcePending();
    m_entries[position - 1] = text;
    const QModelIndex i = index(position - 1);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void FileListModel::removeAt(int position) {
    checkPosition(position);
    announcePending();
    beginRemoveRows(QModelIndex(), position - 1, position - 1);
    m_entries.removeAt(position - 1);
    m_shownRows = m_entries.size();
    endRemoveRows();
}

void FileListModel::clear() {
    beginResetModel();
    m_entries.clear();
    m_shownRows = 0;
    endResetModel();
}

void FileListModel::setHeader(const QString& header) {
    m_header = header;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shownRows)
        return {};
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row());
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header;
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    return index.isValid() ? base : base | Qt::ItemIsDropEnabled;
}

Qt::DropActions FileListModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

bool ListContainsPath(const FileListModel& list, const QString& path) {
    bool found = false;
    const int n = list.count();
    for (int i = 0; i < n; ++i)
        if (list.entries().at(i) == path)
            found = true;
    return found;
}
