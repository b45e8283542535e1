#pragma once

#include <cstdint>
#include <sys/types.h>

#include <unordered_map>

// The kernel's own file systems (proc, sysfs, devtmpfs, devpts, cgroup, debugfs and the like)
// show the running system as folders and files. They hold no pictures, some of their files never
// end, and /proc alone reaches every process's view of the whole tree again, so the folder walk
// never enters them. An ordinary tmpfs (/tmp, /dev/shm) holds user files and is walked.
class KernelFileSystems {
public:
    // True when the open folder fd, on the given device, lies on such a file system. Each
    // device is looked at once: a walk crosses few of them.
    bool holds(int folderFd, dev_t device);

private:
    std::unordered_map<dev_t, bool> m_known;
};

// The file system type a statfs f_type names, and the mount's own type name where f_type alone
// does not tell (devtmpfs reports itself as tmpfs or ramfs). Exposed for the tests' table.
bool isKernelFileSystemType(std::uint32_t type, const char* mountTypeName);
