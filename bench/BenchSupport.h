#pragma once

// What the benchmarks share: the median of a few rounds and this process's peak memory.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A memory figure of a process from /proc/PID/status ("self" for this one), such as "VmHWM"
// (its highest resident set size so far) or "VmRSS", in kB; 0 when unknown or gone.
inline long long processStatusKb(const QString& pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The highest resident set size of this process so far, in megabytes; 0 when unknown.
inline double peakResidentMb() {
    return double(processStatusKb(QStringLiteral("self"), "VmHWM")) / 1024.0;
}
