#include "ProcessMemory.h"

#include <QFile>

QString ProcessMemory::describe() const {
    return QStringLiteral("resident %1 MB, private %2 MB (anonymous %3, shared memory %4, swapped %5)")
        .arg(resident, 0, 'f', 1)
        .arg(privateMemory(), 0, 'f', 2)
        .arg(anonymous, 0, 'f', 2)
        .arg(sharedMemory, 0, 'f', 2)
        .arg(swapped, 0, 'f', 2);
}

std::optional<ProcessMemory> ProcessMemory::of(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    ProcessMemory m;
    bool read = false;
    // Lines such as "Anonymous:          4312 kB" after one line naming the summed range.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || !line.endsWith(" kB")) continue;
        const QByteArray name = line.left(colon);
        const double mb = line.mid(colon + 1).chopped(3).trimmed().toDouble() / 1024;
        if (name == "Rss") {
            m.resident = mb;
            read = true;
        } else if (name == "Anonymous")
            m.anonymous = mb;
        else if (name == "Pss_Shmem")
            m.sharedMemory = mb;
        else if (name == "Swap")
            m.swapped = mb;
    }
    if (!read) return std::nullopt;
    return m;
}
