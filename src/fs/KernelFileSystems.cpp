#include "KernelFileSystems.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace {
// statfs f_type values; some are missing from older kernel headers, so they are spelled here.
constexpr std::uint32_t kTmpfs = 0x01021994;
constexpr std::uint32_t kRamfs = 0x858458f6;
constexpr std::uint32_t kKernelTypes[] = {
    0x9fa0,     // proc
    0x62656572, // sysfs
    0x1cd1,     // devpts
    0x27e0eb,   // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x6165676c, // pstore
    0xcafe4a11, // bpf
    0x62656570, // configfs
    0x65735543, // fusectl
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x42494e4d, // binfmt_misc
};

// The type name the mount table gives the device ("devtmpfs", "tmpfs", ...), "" when unknown.
QByteArray mountTypeOf(dev_t device) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wanted =
        QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the third field is the
    // device, the first field after " - " the type.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields.at(2) != wanted)
            continue;
        const qsizetype dash = line.indexOf(" - ");
        if (dash >= 0)
            return line.mid(dash + 3).split(' ').value(0);
    }
    return {};
}
} // namespace

bool isKernelFileSystemType(std::uint32_t type, const char* mountTypeName) {
    for (const std::uint32_t kernelType : kKernelTypes)
        if (type == kernelType)
            return true;
    return (type == kTmpfs || type == kRamfs) && mountTypeName &&
           std::strcmp(mountTypeName, "devtmpfs") == 0;
}

bool KernelFileSystems::holds(int folderFd, dev_t device) {
    const auto known = m_known.find(device);
    if (known != m_known.end())
        return known->second;
    struct statfs info {};
    bool kernel = false;
    if (::fstatfs(folderFd, &info) == 0) {
        // Magic numbers are 32 bits wide, whatever the width of f_type here.
        const auto type = static_cast<std::uint32_t>(info.f_type);
        // Only a tmpfs or ramfs needs the mount table to tell a devtmpfs apart.
        const QByteArray mountType =
            type == kTmpfs || type == kRamfs ? mountTypeOf(device) : QByteArray();
        kernel = isKernelFileSystemType(type, mountType.constData());
    }
    m_known.emplace(device, kernel);
    return kernel;
}
