/*
 * Does bounded socket work: connecting, listening, exact and delimited reads, full writes and a
 * two-way copy. sendAll and the receive helpers that take a deadline try the socket first and turn
 * to waitFor when it would block. The Deadline and StopSignal take effect there, so the descriptor
 * must be non-blocking for the bounds to hold. connectTcp gets its addresses from lookUp, which
 * hands a name to a thread and shares a Lookup with it under the registry's mutex. relay calls
 * poll itself and has a stop signal but no deadline.
 */
#include "net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <vector>

namespace core {

StopSignal::StopSignal() {
    // If the pipe cannot be made, both ends are -1. poll ignores a negative descriptor, so waits
    // then go on without the signal and only raised() still tells of it.
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

StopSignal::~StopSignal() {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
}

void StopSignal::raise() {
    // The exchange lets just the first caller write, so the pipe holds at most one byte. waitFor
    // and relay leave that byte unread, which keeps the signal visible to later waits too.
    if (raised_.exchange(true)) return;
    char c = 1;
    ssize_t ignored = write(fds_[1], &c, 1);
    (void)ignored;
}

int Deadline::remainingMs() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    // The cast drops fractions: with 0.9 ms left this answers 0 while expired() is still false. A
    // passed deadline must not give a negative number, which poll takes as waiting without end.
    return left < 0 ? 0 : static_cast<int>(left);
}

bool waitFor(int fd, short events, const Deadline& deadline, const StopSignal* stop) {
    while (true) {
        pollfd fds[2] = {{fd, events, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
        // With the deadline passed, poll still runs once with a time-out of 0, so a descriptor
        // that is already ready counts. The time left is worked out afresh after EINTR, so signals
        // cannot lengthen the wait.
        int n = poll(fds, stop ? 2 : 1, deadline.remainingMs());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        // The stop signal wins when both descriptors are ready.
        if (stop && fds[1].revents) return false;
        // Hang-up and error count as ready, because the caller's next recv, send or SO_ERROR query
        // tells what happened.
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return true;
        if (fds[0].revents & POLLNVAL) return false;
    }
}

void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    // With -1 stored, a second call does nothing. Closing the old number again could hit a file
    // opened since.
    fd = -1;
}

namespace {

// One look-up, shared by the caller and the thread that runs it.
struct Lookup {
    // The look-up owns copies of both strings, since the caller's may be gone while getaddrinfo
    // still reads them.
    std::string host;
    std::string service;
    int rc = EAI_AGAIN;          // set with `answered`, under the registry's lock
    addrinfo* result = nullptr;  // freed here unless the caller took it
    bool answered = false;
    StopSignal done;             // raised once answered
    bool ended = false;          // the thread needs nothing more (under the lock)
    // Runs when the last holder among the caller, the thread and the registry's list lets go. This
    // is how an answer that comes after the caller has left gets freed.
    ~Lookup() {
        if (result != nullptr) freeaddrinfo(result);
    }
};

struct LookupThread {
    std::thread thread;
    std::shared_ptr<Lookup> lookup;
};

// Never destroyed: a look-up thread left to end on its own may finish during exit.
struct LookupRegistry {
    std::mutex mutex;
    std::condition_variable slotFreed;
    std::list<LookupThread> threads;
    // Counts look-ups still at work, including those whose caller gave up or whose thread was
    // detached, so it can differ from threads.size(). Changed under `mutex`.
    int running = 0;
    // Atomic because setLookupFunctionForTests stores it without taking the mutex.
    std::atomic<LookupFunction> function{nullptr};

    static LookupRegistry& instance() {
        static LookupRegistry* registry = new LookupRegistry();
        return *registry;
    }

    // The caller holds `mutex`. A thread that has merely `answered` still needs that lock, so
    // joining it here would deadlock; hence the test of `ended`.
    void joinEndedLocked() {
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->lookup->ended) {
                it->thread.join();  // past its last use of the lock: returns at once
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
};

int systemLookup(LookupFunction function, const std::string& host, const std::string& service, addrinfo** result) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    int rc = function(host.c_str(), service.c_str(), &hints, result);
    // Any failure leads to the second try, so an unknown name is asked for twice and the second
    // code is the one reported.
    if (rc != 0) {
        hints.ai_flags = 0;  // loopback-only machines have no "configured" address family
        rc = function(host.c_str(), service.c_str(), &hints, result);
    }
    return rc;
}

// Answers getaddrinfo's code; on success `list` is the caller's to free.
int lookUp(const std::string& host, const std::string& service, const Deadline& deadline, const StopSignal* stop,
           addrinfo** list, std::string& error) {
    // An address literal needs no resolver: answered here, without a thread.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, list) == 0) return 0;

    LookupRegistry& registry = LookupRegistry::instance();
    auto lookup = std::make_shared<Lookup>();
    // The caller is woken through this pipe alone, so without it no thread is started.
    if (lookup->done.fd() < 0) {
        error = std::string("cannot start a name look-up: ") + std::strerror(errno);
        return EAI_SYSTEM;
    }
    lookup->host = host;
    lookup->service = service;
    {
        std::unique_lock lock(registry.mutex);
        registry.joinEndedLocked();
        // A look-up abandoned by its caller keeps its slot until getaddrinfo returns. Nothing has
        // been started for this caller yet, so giving up here leaves nothing to undo.
        while (registry.running >= kMaxLookups) {
            if (deadline.expired() || (stop && stop->raised())) {
                error = stop && stop->raised() ? "stopped" : "timed out";
                return EAI_AGAIN;
            }
            // Raising the stop signal does not notify this condition variable, hence turns of at
            // most 50 ms: with 300 ms left it waits 50, with 20 left it waits 21. The added 1
            // covers the fraction remainingMs drops, which would otherwise make the last turns
            // spin.
            registry.slotFreed.wait_for(lock, std::chrono::milliseconds(std::min(50, deadline.remainingMs() + 1)));
        }
        LookupFunction function = registry.function.load();
        if (function == nullptr) function = &getaddrinfo;
        try {
            // The shared_ptr is captured by value and keeps the Lookup alive after the caller
            // leaves. The registry can be captured by reference because it is never destroyed.
            registry.threads.push_back({std::thread([lookup, function, &registry] {
                                            addrinfo* result = nullptr;
                                            int rc = systemLookup(function, lookup->host, lookup->service, &result);
                                            {
                                                std::lock_guard lock(registry.mutex);
                                                lookup->rc = rc;
                                                lookup->result = rc == 0 ? result : nullptr;
                                                lookup->answered = true;
                                            }
                                            // Raised after the answer is stored, so the woken
                                            // caller finds `answered` set, and outside the lock,
                                            // which that caller takes next.
                                            lookup->done.raise();
                                            {
                                                std::lock_guard lock(registry.mutex);
                                                --registry.running;
                                                lookup->ended = true;
                                            }
                                            registry.slotFreed.notify_all();
                                        }),
                                        lookup});
        } catch (const std::system_error&) {
            error = "cannot start a name look-up";
            return EAI_AGAIN;
        }
        // Counted after the start, so a thread that could not be started takes no slot. The new
        // thread cannot decrement first, because it needs the mutex held here.
        ++registry.running;
    }
    bool answered = waitFor(lookup->done.fd(), POLLIN, deadline, stop);
    std::lock_guard lock(registry.mutex);
    // An answer that arrives between the end of a failed wait and this lock is dropped as well; it
    // stays in the Lookup, whose destructor frees it.
    if (!answered || !lookup->answered) {
        error = stop && stop->raised() ? "stopped" : "timed out";
        return EAI_AGAIN;  // the thread drops the answer when it comes
    }
    if (lookup->rc != 0) {
        error = std::string("cannot resolve the host: ") + gai_strerror(lookup->rc);
        return lookup->rc;
    }
    *list = std::exchange(lookup->result, nullptr);
    return 0;
}

}  // namespace

void setLookupFunctionForTests(LookupFunction lookup) { LookupRegistry::instance().function = lookup; }

void settleLookups() {
    LookupRegistry& registry = LookupRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.joinEndedLocked();
    // Detaching has to come before clear(), since destroying a joinable std::thread ends the
    // program. The detached threads still lower `running` when they finish.
    for (auto& t : registry.threads) t.thread.detach();
    registry.threads.clear();
}

int runningLookups() {
    LookupRegistry& registry = LookupRegistry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.running;
}

int connectTcp(const std::string& host, int port, const Deadline& deadline, const StopSignal* stop, std::string& error) {
    // lookUp passes c_str(), which ends at the first NUL, so "good\0bad" would be resolved as
    // "good".
    if (host.find('\0') != std::string::npos) {
        error = "cannot resolve the host: the name holds a NUL byte";
        return -1;
    }
    addrinfo* list = nullptr;
    if (lookUp(host, std::to_string(port), deadline, stop, &list, error) != 0) return -1;
    error = "connection refused";
    int result = -1;
    // The addresses share one deadline: a refusal moves on to the next address, while a time-out
    // or stop ends the loop. `error` may hold text even on success, so the returned descriptor
    // decides.
    for (addrinfo* ai = list; ai != nullptr && result < 0; ai = ai->ai_next) {
        int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0 && errno != EINPROGRESS) {
            error = std::strerror(errno);
            close(fd);
            continue;
        }
        if (!waitFor(fd, POLLOUT, deadline, stop)) {
            error = stop && stop->raised() ? "stopped" : "timed out";
            close(fd);
            break;
        }
        // Writable means that the connection attempt has finished, not that it succeeded; SO_ERROR
        // holds the outcome.
        int soError = 0;
        socklen_t len = sizeof soError;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            error = std::strerror(soError);
            close(fd);
            continue;
        }
        // Without this, Nagle's algorithm may hold back small writes.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        result = fd;
    }
    freeaddrinfo(list);
    return result;
}

// false can come after part of the data has gone out, so calling again with the same data would
// repeat bytes. The deadline matters only once the socket would block.
bool sendAll(int fd, const void* data, size_t size, const Deadline& deadline, const StopSignal* stop) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
        // SIGPIPE, which by default ends the process.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline, stop)) return false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// An end of stream before `size` bytes is a failure; what came before it stays in `data`, without
// a count.
bool recvExact(int fd, void* data, size_t size, const Deadline& deadline, const StopSignal* stop) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline, stop)) return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool recvUntil(int fd, const std::string& terminator, size_t maxBytes, const Deadline& deadline,
               const StopSignal* stop, std::string& head, std::string& rest) {
    std::string buffer;
    char chunk[4096];
    while (true) {
        // Searching the whole buffer finds a terminator split across two reads. With terminator
        // "\n" and input "ab\ncd", `head` becomes "ab\n" and `rest` "cd". On failure neither is
        // written and the bytes read are lost to the caller.
        size_t found = buffer.find(terminator);
        if (found != std::string::npos) {
            head = buffer.substr(0, found + terminator.size());
            rest = buffer.substr(found + terminator.size());
            return true;
        }
        if (buffer.size() > maxBytes) return false;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline, stop)) return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

bool recvSome(int fd, std::string& buffer, size_t maxBytes, const Deadline& deadline, const StopSignal* stop) {
    char chunk[4096];
    while (true) {
        // One call reads at most 4096 bytes, or `maxBytes` if that is less. `maxBytes` must be
        // above 0: a recv of zero bytes answers 0, which is taken below as the end of the stream.
        ssize_t n = recv(fd, chunk, std::min(sizeof chunk, maxBytes), 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n == 0) return false;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline, stop)) return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

void discardPending(int fd) {
    char chunk[4096];
    // Sixteen reads of 4096 bytes drop at most 65,536, so a peer that keeps sending cannot hold
    // the caller here.
    for (int i = 0; i < 16; ++i) {
        if (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) <= 0) return;
    }
}

void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    // Where the hard limit is unlimited the system still has a ceiling of its own
    // (macOS: OPEN_MAX, 10,240): try the hard limit, then smaller values.
    rlim_t previous = limit.rlim_cur;
    // With a soft limit of 1024 and a hard one of 524,288, the hard limit is tried first,
    // 1,048,576 is skipped as too high and 10,240 comes last. Values not above the present limit
    // are skipped, so it is never lowered.
    for (rlim_t wanted : {limit.rlim_max, rlim_t{1} << 20, rlim_t{10240}}) {
        if (wanted <= previous || wanted > limit.rlim_max) continue;
        limit.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return;
    }
}

long openFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    // Unlimited and very large limits are answered as 1,073,741,824, which also fits a 32-bit
    // long.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (1u << 30)) return 1L << 30;
    return static_cast<long>(limit.rlim_cur);
}

int openDescriptors() {
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) d = opendir("/dev/fd");
    if (d == nullptr) return 64;  // unknown: assume a small program
    int n = 0;
    while (dirent* e = readdir(d)) {
        // Leaves out "." and "..". With 0, 1 and 2 open, the directory itself makes a fourth
        // entry, so n is 4 and the answer 3.
        if (e->d_name[0] != '.') ++n;
    }
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

// Serves IPv4 only. `port` must lie within 0 to 65535, since the cast would wrap 65536 to 0, and 0
// lets the system choose.
int listenTcp(bool allAddresses, int port, std::string& error) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets the port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(allAddresses ? INADDR_ANY : INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, SOMAXCONN) != 0) {
        error = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::string freeLoopbackPorts(size_t count, std::vector<int>& ports, const std::set<int>& avoid) {
    // A few at a time: each is held open until its batch is read, so one batch never
    // repeats a port, and a set catches repeats across batches.
    constexpr size_t kBatch = 64;
    // Starting from `avoid` lets the one insert below refuse both those ports and repeats.
    std::set<int> seen = avoid;
    ports.clear();
    size_t attempts = 0;
    while (ports.size() < count) {
        std::vector<int> open;
        std::string error;
        for (size_t i = 0; i < kBatch && ports.size() + open.size() < count; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // sin_port is still 0 here, which asks the system for a free port. A failure ends this
            // batch only: sockets already opened still yield their ports.
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                error = std::strerror(errno);
                if (fd >= 0) close(fd);
                break;
            }
            open.push_back(fd);
        }
        for (int fd : open) {
            sockaddr_in addr{};
            socklen_t len = sizeof addr;
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && seen.insert(ntohs(addr.sin_port)).second)
                ports.push_back(ntohs(addr.sin_port));
            close(fd);
        }
        if (open.empty()) return error.empty() ? "no port is free" : error;
        // Bounds the rounds when batches keep yielding refused ports: a count of 100 gives a limit
        // of 100/64 + 64 = 65. `ports` may be partly filled when a reason is returned.
        if (++attempts > count / kBatch + 64) return "no port is free";
    }
    return {};
}

namespace {
// One way of the copy. Bytes from `offset` up to `length` have been received but not yet sent, and
// the buffer is refilled only once it is empty.
struct Direction {
    int from;
    int to;
    std::atomic<int64_t>& counter;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    size_t length = 0;
    size_t offset = 0;
    bool eof = false;
    bool done() const { return eof && length == offset; }
};
}  // namespace

// Neither socket is closed here. They should be non-blocking, as a blocking send could wait on a
// slow peer without seeing the stop signal.
void relay(int a, int b, const StopSignal& stop, std::atomic<int64_t>& up, std::atomic<int64_t>& down) {
    Direction dirs[2] = {{a, b, up}, {b, a, down}};
    bool failed = false;
    while (!failed && !(dirs[0].done() && dirs[1].done())) {
        pollfd fds[5];
        int count = 0;
        int slot[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            Direction& d = dirs[i];
            // A direction waits to write while it holds bytes and to read otherwise. A slow
            // receiver thus holds back its sender, with at most 64 KiB kept in between.
            if (d.length > d.offset) {
                slot[i] = count;
                fds[count++] = {d.to, POLLOUT, 0};
            } else if (!d.eof) {
                slot[i] = count;
                fds[count++] = {d.from, POLLIN, 0};
            }
        }
        int stopSlot = count;
        fds[count++] = {stop.fd(), POLLIN, 0};
        int n = poll(fds, static_cast<nfds_t>(count), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // On a stop, bytes still in the buffers are dropped.
        if (fds[stopSlot].revents) break;
        for (int i = 0; i < 2 && !failed; ++i) {
            Direction& d = dirs[i];
            // Slot -1 marks a direction that has ended. Hang-up and error events also go on to
            // send or recv, whose result tells what happened.
            if (slot[i] < 0 || fds[slot[i]].revents == 0) continue;
            if (d.length > d.offset) {
                ssize_t w = send(d.to, d.buffer.data() + d.offset, d.length - d.offset, MSG_NOSIGNAL);
                if (w > 0) {
                    d.offset += static_cast<size_t>(w);
                    // Counts what send accepted, not what was received.
                    d.counter += w;
                    if (d.offset == d.length) d.offset = d.length = 0;
                    if (d.eof && d.length == 0) shutdown(d.to, SHUT_WR);
                } else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    failed = true;
                }
            } else {
                ssize_t r = recv(d.from, d.buffer.data(), d.buffer.size(), 0);
                if (r > 0) {
                    d.length = static_cast<size_t>(r);
                    d.offset = 0;
                } else if (r == 0) {
                    d.eof = true;
                    // recv runs only with an empty buffer, so everything received has been sent by
                    // now and the end can be passed on. The other direction keeps running.
                    shutdown(d.to, SHUT_WR);
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    failed = true;
                }
            }
        }
    }
}

}  // namespace core
