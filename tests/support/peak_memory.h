#pragma once

// The peak resident memory (VmHWM) of a process, this one by default, in MB; 0 when it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velkaro::test {

inline double peakMemoryMb(qint64 pid = 0) {
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

}  // namespace velkaro::test
