// POSIX socket helpers: every wait is bounded by a deadline and can be cut short by a
// stop signal, so that stopping the core never waits on a peer.
#pragma once

#include <netdb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace core {

using Clock = std::chrono::steady_clock;

// A pipe whose read end becomes readable once the signal is raised.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void raise();
    bool raised() const { return raised_.load(); }
    int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
    std::atomic<bool> raised_{false};
};

class Deadline {
public:
    explicit Deadline(int ms) : end_(Clock::now() + std::chrono::milliseconds(ms)) {}
    int remainingMs() const;
    bool expired() const { return Clock::now() >= end_; }

private:
    Clock::time_point end_;
};

// Waits until fd has the event; false on time-out, stop or error.
bool waitFor(int fd, short events, const Deadline& deadline, const StopSignal* stop);

// Connects to host:port (name resolved by the system); answers the socket or -1 with
// `error` set. The socket is non-blocking.
int connectTcp(const std::string& host, int port, const Deadline& deadline, const StopSignal* stop, std::string& error);

// Name look-ups. getaddrinfo cannot be interrupted, so each runs on a thread of its own
// that shares its answer with the caller through a shared_ptr: the caller waits within
// its deadline and stop signal, and when it leaves first the thread drops the answer on
// its own. At most kMaxLookups run at once.
constexpr int kMaxLookups = 64;
using LookupFunction = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** result);
void setLookupFunctionForTests(LookupFunction lookup);  // nullptr: getaddrinfo
// Joins the look-up threads that have ended and leaves the others to end on their own
// (the library is never unloaded, so their code stays in place).
void settleLookups();
int runningLookups();

bool sendAll(int fd, const void* data, size_t size, const Deadline& deadline, const StopSignal* stop);
inline bool sendAll(int fd, const std::string& s, const Deadline& d, const StopSignal* stop) {
    return sendAll(fd, s.data(), s.size(), d, stop);
}
bool recvExact(int fd, void* data, size_t size, const Deadline& deadline, const StopSignal* stop);
// Reads until `terminator` has arrived; `head` gets everything up to and including it,
// `rest` whatever came after. false on EOF, time-out, stop or more than maxBytes.
bool recvUntil(int fd, const std::string& terminator, size_t maxBytes, const Deadline& deadline,
               const StopSignal* stop, std::string& head, std::string& rest);

// Listens on 127.0.0.1 (or all addresses) at port; answers the socket or -1 with `error`.
int listenTcp(bool allAddresses, int port, std::string& error);

// `count` distinct ports on 127.0.0.1 that were free a moment ago (the system's choice);
// answers "" or the reason.
// `avoid`: ports chosen elsewhere but not bound yet (the mixed port).
std::string freeLoopbackPorts(size_t count, std::vector<int>& ports, const std::set<int>& avoid = {});

void setNonBlocking(int fd);
void closeFd(int& fd);

// Appends what the socket has (at most `maxBytes` at a time), waiting for it within the
// deadline; false on EOF, time-out, stop or error.
bool recvSome(int fd, std::string& buffer, size_t maxBytes, const Deadline& deadline, const StopSignal* stop);
// Reads and drops what the peer has already sent, without waiting, so that closing the
// socket afterwards sends no reset ahead of a reply just written.
void discardPending(int fd);

// Raises the soft open-file limit to the hard one where the system allows it.
void raiseOpenFileLimit();
long openFileLimit();     // the soft limit now
int openDescriptors();    // descriptors open in the process now

// Copies bytes both ways until both sides are done or the stop signal is raised.
// `up` counts bytes from a to b, `down` from b to a.
void relay(int a, int b, const StopSignal& stop, std::atomic<int64_t>& up, std::atomic<int64_t>& down);

}  // namespace core
