// Command clients: statistics (1), groups (5) and active groups (13), each posting to
// the port the client gave. Statistics go out at once and then every second; groups at
// once and after every change. The hub's thread lives while any client does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

struct StatsSample {
    int64_t connectionsIn = 0;
    int64_t connectionsOut = 0;
    int64_t uplinkTotal = 0;
    int64_t downlinkTotal = 0;
    uint64_t run = 0;  // changes with every start, so totals restart from zero
};

class CommandHub {
public:
    struct Sources {
        std::function<StatsSample()> stats;
        std::function<std::string(bool activeOnly)> groups;
    };
    explicit CommandHub(Sources sources) : sources_(std::move(sources)) {}
    ~CommandHub();

    std::string start(int command, int64_t port);
    std::string stop(int command);
    void groupsChanged();   // the next group messages go out within about 100 ms
    void stopAll();         // ends every client and the hub's thread
    void postToCommand(int command, const std::string& text);

private:
    struct Client {
        int command;
        int64_t port;
        bool fresh = true;       // has not had its first message yet
        std::string last;        // the latest message it was sent
    };

    void loop(uint64_t generation);
    std::string statsMessage();

    Sources sources_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Client> clients_;
    // Clients the loop ended because their port was closed, per command, whose own
    // stopCommandClient has not come yet: that call then has nothing left to end.
    std::map<int, size_t> endedUnclaimed_;
    std::thread thread_;
    uint64_t generation_ = 0;   // a loop runs while its generation is the current one
    bool threadAlive_ = false;
    bool groupsDirty_ = false;
    // Rates, from the difference of two samples one tick apart.
    StatsSample previous_{};
    std::chrono::steady_clock::time_point previousAt_{};
    int64_t uplinkRate_ = 0;
    int64_t downlinkRate_ = 0;
};

}  // namespace core
