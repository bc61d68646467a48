#pragma once

// Counts the calls that force data to the disk (fsync, fdatasync) made by this process
// while it lives, from any library (Qt's QSaveFile, SQLite, ...): the test binary's own
// definitions of the two calls stand in front of the C library's and pass each call on.

#include <atomic>

class DiskSyncs {
public:
    DiskSyncs();
    ~DiskSyncs();
    DiskSyncs(const DiskSyncs &) = delete;
    DiskSyncs &operator=(const DiskSyncs &) = delete;

    // Syncs since this counter was made.
    int count() const;
    // Of those, the ones made on the thread that made this counter (the window's: a sync
    // there holds the window until the disk answers).
    int onThisThread() const;

private:
    int m_start = 0;
    int m_startHere = 0;
};
