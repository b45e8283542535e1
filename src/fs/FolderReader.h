#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <dirent.h>
#include <sys/stat.h>

// Reads one folder entry by entry, the one directory-reading loop of the program. The type the
// folder reports with each name tells folders from files; an entry is looked up (one stat or
// lstat) only where that type does not tell: for links, on file systems that leave it unknown,
// and for the attribute word, whose read-only bit needs the entry's mode.
class FolderReader {
public:
    // folder: the folder's bytes, with or without a trailing "/", of any length.
    explicit FolderReader(const QByteArray& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The errno of an open that failed, 0 when the folder is open.
    int openError() const { return m_openError; }
    // The opened folder's device and inode (after following links).
    bool identity(dev_t& device, ino_t& inode) const;
    // The open folder's file descriptor, -1 when it is not open.
    int descriptor() const { return m_dir ? ::dirfd(m_dir) : -1; }

    // Moves to the next entry other than "." and "..". False at the end, and when reading
    // failed: then readError() holds the errno.
    bool next();
    int readError() const { return m_readError; }

    QByteArrayView name() const { return m_name; }
    bool isDotName() const { return m_name.startsWith('.'); }
    // After following links; a link that leads nowhere is neither.
    bool isFolder();
    bool isRegularFile();
    bool isLink();
    // The attribute word of the entry (see Attributes.h).
    int attributes();

private:
    const struct stat* target(); // what the entry names, or null
    const struct stat* own();    // the entry itself, or null

    DIR* m_dir = nullptr;
    int m_openError = 0;
    int m_readError = 0;
    QByteArrayView m_name;
    unsigned char m_type = DT_UNKNOWN;
    // What is known of the current entry; each is looked up at most once.
    bool m_ownKnown = false;
    bool m_targetKnown = false;
    const struct stat* m_ownFound = nullptr;
    const struct stat* m_targetFound = nullptr;
    struct stat m_own {};
    struct stat m_target {};
};
