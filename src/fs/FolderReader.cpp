/*
 * Wraps a directory stream opened through openAnyLength, skips "." and "..", and keeps the lstat
 * and stat results for the current entry. next() clears those for each entry. isLink, isFolder and
 * isRegularFile answer from the type the folder reports when it settles the question. They fall
 * back to own() or target() only for links or unknown types, each looked up at most once per
 * entry. name() views the dirent returned by readdir, which a later readdir may reuse.
 */
#include "FolderReader.h"

#include "Attributes.h"
#include "platform/AnyLengthPath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
} // namespace

FolderReader::FolderReader(const QByteArray& folder) {
    // Any depth: a folder far down a tree has a path longer than open(2) takes whole.
    const int fd = openAnyLength(folder, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir takes over the descriptor, which closedir in the destructor then
    // closes. On failure it is closed below, so nothing stays open.
    m_dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!m_dir) {
        m_openError = errno;
        if (fd >= 0)
            ::close(fd);
    }
}

FolderReader::~FolderReader() {
    if (m_dir)
        ::closedir(m_dir);
}

bool FolderReader::identity(dev_t& device, ino_t& inode) const {
    struct stat status {};
    if (!m_dir || ::fstat(::dirfd(m_dir), &status) != 0)
        return false;
    device = status.st_dev;
    inode = status.st_ino;
    return true;
}

bool FolderReader::next() {
    if (!m_dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on failure; clearing errno first makes only a
        // nonzero errno count as a read error.
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (!entry) {
            m_readError = errno;
            return false;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        m_name = QByteArrayView(entry->d_name);
        m_type = entry->d_type;
        m_ownKnown = m_targetKnown = false;
        return true;
    }
}

const struct stat* FolderReader::own() {
    if (!m_ownKnown) {
        m_ownKnown = true;
        // Looks up the entry itself, not what it links to, relative to the folder's descriptor, so
        // a deep path is never rebuilt.
        m_ownFound = ::fstatat(::dirfd(m_dir), m_name.data(), &m_own, AT_SYMLINK_NOFOLLOW) == 0
                         ? &m_own
                         : nullptr;
    }
    return m_ownFound;
}

bool FolderReader::isLink() {
    if (m_type == DT_LNK)
        return true;
    // A reported type other than link or unknown settles it without a lookup.
    if (m_type != DT_UNKNOWN)
        return false;
    return own() && S_ISLNK(own()->st_mode);
}

const struct stat* FolderReader::target() {
    if (!m_targetKnown) {
        m_targetKnown = true;
        if (isLink())
            m_targetFound =
                ::fstatat(::dirfd(m_dir), m_name.data(), &m_target, 0) == 0 ? &m_target : nullptr;
        else
            m_targetFound = own(); // an entry that is no link names itself
    }
    return m_targetFound;
}

bool FolderReader::isFolder() {
    if (m_type == DT_DIR)
        return true;
    // For example, DT_REG or DT_FIFO answers false here without any lookup.
    if (m_type != DT_LNK && m_type != DT_UNKNOWN)
        return false;
    return target() && S_ISDIR(target()->st_mode);
}

bool FolderReader::isRegularFile() {
    if (m_type == DT_REG)
        return true;
    if (m_type != DT_LNK && m_type != DT_UNKNOWN)
        return false;
    return target() && S_ISREG(target()->st_mode);
}

int FolderReader::attributes() {
    // The word needs the entry's mode, so it costs at least one fstatat even when the reported
    // type is known.
    return attributeWord(isDotName(), isLink(), target());
}
