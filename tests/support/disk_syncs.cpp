#include "support/disk_syncs.h"

#include <dlfcn.h>

namespace {
std::atomic<int> g_diskSyncs{0};
thread_local int t_diskSyncs = 0;

template <class Call>
Call nextDefinition(const char *name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = nextDefinition<int (*)(int)>("fsync");
    g_diskSyncs.fetch_add(1);
    ++t_diskSyncs;
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = nextDefinition<int (*)(int)>("fdatasync");
    g_diskSyncs.fetch_add(1);
    ++t_diskSyncs;
    return next(fd);
}

DiskSyncs::DiskSyncs() : m_start(g_diskSyncs.load()), m_startHere(t_diskSyncs) {}
DiskSyncs::~DiskSyncs() = default;
int DiskSyncs::count() const { return g_diskSyncs.load() - m_start; }
int DiskSyncs::onThisThread() const { return t_diskSyncs - m_startHere; }
