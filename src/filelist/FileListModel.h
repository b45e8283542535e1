#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

// The entries of the file list: plain path texts in append order, duplicates allowed.
// Positions are 1-based in the program's own calls, as the list's users count them.
//
// Appending is the hot path (a folder walk may add 100,000 pictures, yielding now and then), so
// appendPath only stores the text: the views learn about the new rows in one insertion when the
// event loop next runs, or before any other change of the list. count(), text() and
// listContainsPath always see every entry; rowCount() is what the views have been told.
//
// After a run each entry may carry a mark: converted, or failed with the reason. Marks are kept
// only for the entries that have one, so a long list that was never converted costs nothing
// more; a mark belongs to its entry's text and travels with it when entries are exchanged.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Outcome { None, Converted, Failed };
    Q_ENUM(Outcome)

    explicit FileListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void appendPath(const QString& path);
    // Tells the views about entries appended since the last time. Runs by itself from the event
    // loop; call it where a view must be up to date at once.
    void announcePending();
    // Appends many paths with one model update (used where a whole batch is ready at once).
    void appendPaths(const QStringList& paths);
    int count() const { return int(m_entries.size()); }
    // The text at a 1-based position; a position outside the list raises error 5.
    QString text(int position) const;
    // A new text drops the entry's mark: it described the old one.
    void setText(int position, const QString& text);
    // Exchanges the texts of two entries, each with its mark.
    void exchange(int position, int otherPosition);
    void removeAt(int position);
    void clear();
    const QStringList& entries() const { return m_entries; }

    // Marks the entry at a 1-based position; Outcome::None takes its mark away.
    void setOutcome(int position, Outcome outcome, const QString& reason = {});
    void clearOutcomes();
    Outcome outcome(int position) const;
    QString outcomeReason(int position) const;

    void setHeader(const QString& header);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Mark {
        Outcome outcome = Outcome::None;
        QString reason;
    };

    void checkPosition(int position) const;
    void scheduleAnnouncement();
    void markChanged(int row);
    QString toolTip(int row) const;

    QStringList m_entries;
    QHash<int, Mark> m_marks; // by row; only marked entries are here
    int m_shownRows = 0;      // rows the views know about: a prefix of m_entries
    bool m_announcementScheduled = false;
    QString m_header;
};

// True when some entry equals path exactly (case-sensitive); looks at every entry.
bool listContainsPath(const FileListModel& list, const QString& path);
