#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What a process holds in memory, in MB, from /proc/<pid>/smaps_rollup. Its private memory is the
// memory that exists for it alone and that the system cannot take back without losing data:
// anonymous pages (heap, stacks, private copies), its proportional share of shared-memory pages
// (MIT-SHM segments, window buffers shared with the X server) and both of them swapped out. File
// pages (program code, fonts) are clean copies the system may drop at any time; they count only in
// the resident figure.
struct ProcessMemory {
    double resident = 0;
    double anonymous = 0;
    double sharedMemory = 0;  // Pss_Shmem
    double swapped = 0;

    double privateMemory() const { return anonymous + sharedMemory + swapped; }
    QString describe() const;

    // Empty when the process is gone or its figures cannot be read.
    static std::optional<ProcessMemory> of(qint64 pid);
};
