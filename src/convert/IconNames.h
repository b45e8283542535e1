#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// A file as the file system knows it: its device and inode, whatever path spells it.
using FileIdentity = std::pair<quint64, quint64>;
// The identity of the file a path names (links followed); nothing when there is none.
std::optional<FileIdentity> identityOf(const QString& path);

// Decides each icon's name within one run, from the run's own pictures only, so that running
// the same list again gives the same names and two runs of it at once write the same files:
//   - the first picture (in the order they are asked for) that wants "folder/name.ico" gets it,
//     the next ones "name (2).ico", "name (3).ico", ...; folders are told apart by identity, so
//     one folder reached by two spellings is one folder;
//   - an icon already on disk from before the run is replaced, but a name whose file is one of
//     the run's own pictures, or anything else that is not an icon (a picture someone named
//     .ico, a folder), is passed over, and the icon takes the next name: a run never destroys a
//     picture.
class IconNames {
public:
    // The run's pictures, which no icon may ever replace.
    void protect(const FileIdentity& picture) { m_pictures.insert(picture); }

    struct Decision {
        QString icon;
        bool renamed = false; // it is not the name the picture wanted
    };
    Decision claim(const QString& wanted);

private:
    bool mayBeReplaced(const QString& path) const;

    QSet<FileIdentity> m_pictures;
    // Names taken, per folder: the folder's identity (or its text when it has none), then the
    // name's bytes.
    QSet<std::pair<QByteArray, QByteArray>> m_taken;
};
