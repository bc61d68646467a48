#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, the disk refuses to grow any file of this process, as a full disk or a
// quota would: writes fail with EFBIG instead of raising SIGXFSZ. Nothing may be printed to
// a file (a redirected console) in the meantime.
class RefusedWrites {
public:
    RefusedWrites() {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~RefusedWrites() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
