#pragma once

#include "convert/IconNames.h"
#include "convert/RunVocabulary.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

// The files a run's list names more than once: the first entry of a file that wants a given
// icon is converted, and every later entry of the same file wanting the same icon takes its
// outcome instead of converting it again. Another name of the same file (a hard link) wants
// another icon, and is a picture of its own. Only the files listed more than once when the run
// began are kept track of: a run of many thousands of pictures keeps nothing of the others.
class RepeatedFiles {
public:
    // A file of the list as the run begins, once for each entry that names it.
    void listed(const FileIdentity& file);

    // True when the picture repeats an entry before it: it takes that entry's outcome, which is
    // in `outcome` when it is known already, and comes from outcomeKnown() otherwise.
    bool isRepeat(const PictureResult& picture, std::optional<PictureResult>& outcome);
    // The entry's outcome is known: the repeats that waited for it, each with it as its own.
    QList<PictureResult> outcomeKnown(const PictureResult& result);

private:
    QSet<FileIdentity> m_seen;
    QSet<FileIdentity> m_listedAgain;
    // The first position of each repeated file with the icon it wants, and the entries that
    // list it again, waiting for its outcome.
    QHash<std::pair<FileIdentity, QByteArray>, int> m_firstOfFile;
    QHash<int, QList<PictureResult>> m_waiting;
    QSet<int> m_firstPositions;           // the entries that list a repeated file first
    QHash<int, PictureResult> m_outcomes; // of those entries
};
