/*
 * Serves every command client from one background thread. start adds a client and spawns the loop
 * if none is alive; the loop builds texts from the sources with the mutex released, then posts
 * them with it held. stop and stopAll remove clients and, once the list is empty, raise the
 * generation number, which is what tells a loop to end. A client can also be dropped by the loop
 * when a post to its port fails, and stop keeps count of those so that a late stop call does not
 * end somebody else's client.
 */
#include "command_hub.h"

#include "port.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace core {

namespace {
constexpr auto kStatsInterval = std::chrono::seconds(1);
// The shortest gap between two rounds of group messages caused by changes; changes inside the gap
// are merged into one message.
constexpr auto kGroupsDelay = std::chrono::milliseconds(100);

bool knownCommand(int command) { return command == 1 || command == 5 || command == 13; }
}  // namespace

// The thread must be joined before its members go, and destroying a joinable std::thread would end
// the process.
CommandHub::~CommandHub() { stopAll(); }

// An empty string means success. The client is added as fresh, so the loop sends its first message
// without waiting for a tick.
std::string CommandHub::start(int command, int64_t port) {
    if (!knownCommand(command)) return "unknown command " + std::to_string(command) + ": expected 1, 5 or 13";
    if (!ports().ready()) return "the port API is missing: call setupOnce before starting a command client";
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        clients_.push_back(Client{command, port, true, {}});
        if (!threadAlive_) {
            // Assigning to a std::thread that is still joinable terminates the process, so the
            // ended one is moved out first and joined after the lock is released.
            finished = std::move(thread_);  // a loop that ended on its own
            threadAlive_ = true;
            uint64_t generation = ++generation_;
            thread_ = std::thread([this, generation] { loop(generation); });
        }
    }
    if (finished.joinable()) finished.join();
    wake_.notify_all();
    return {};
}

std::string CommandHub::stop(int command) {
    if (!knownCommand(command)) return "unknown command " + std::to_string(command) + ": expected 1, 5 or 13";
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        // The call names no port: the client closes its port before it stops, so the
        // clients whose port no longer takes their latest message are the ones to end.
        size_t before = clients_.size();
        // The probe is a real post, so clients that stay receive their latest message a second
        // time. Fresh clients have no message to repeat and are skipped.
        auto closed = [&](const Client& c) { return c.command == command && !c.fresh && !ports().post(c.port, c.last); };
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(), closed), clients_.end());
        size_t found = before - clients_.size();
        size_t& unclaimed = endedUnclaimed_[command];
        if (found > 0) {
            // With four clients of one command and two ports closed, the first stop removes both
            // and leaves 1 unclaimed; the second finds none closed, takes the count to 0 and
            // leaves the other two alone.
            unclaimed += found - 1;  // the others' own calls come later
        } else if (unclaimed > 0) {
            --unclaimed;  // the loop already ended this client when a post to its port failed
        } else {
            // Every client that has had a message took it again just now, so its port is
            // open: a client that has had none yet goes first, else the oldest.
            auto pick = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.command == command && c.fresh; });
            if (pick == clients_.end())
                pick = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.command == command; });
            if (pick != clients_.end()) clients_.erase(pick);
        }
        // A count left over here would swallow the stop of a client started later.
        if (std::none_of(clients_.begin(), clients_.end(), [&](const Client& c) { return c.command == command; }))
            unclaimed = 0;
        if (clients_.empty()) {
            // The loop sees the new generation and returns. It needs the mutex for that, so the
            // join waits until the lock is released; joining inside would deadlock.
            ++generation_;
            threadAlive_ = false;
            ending = std::move(thread_);
        }
    }
    wake_.notify_all();
    if (ending.joinable()) ending.join();
    return {};
}

void CommandHub::stopAll() {
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        clients_.clear();
        endedUnclaimed_.clear();
        ++generation_;
        threadAlive_ = false;
        ending = std::move(thread_);
    }
    wake_.notify_all();
    if (ending.joinable()) ending.join();
}

void CommandHub::groupsChanged() {
    {
        std::lock_guard lock(mutex_);
        // Only a flag is set, so several calls before the loop wakes cost one message.
        groupsDirty_ = true;
    }
    wake_.notify_all();
}

void CommandHub::postToCommand(int command, const std::string& text) {
    std::lock_guard lock(mutex_);
    for (auto& c : clients_) {
        // A failed post is ignored and the text is not stored as the client's latest; closed ports
        // are left to the loop and stop.
        if (c.command == command) ports().post(c.port, text);
    }
}

std::string CommandHub::statsMessage() {
    StatsSample now = sources_.stats ? sources_.stats() : StatsSample{};
    nlohmann::ordered_json j;
    j["connections-in"] = now.connectionsIn;
    j["connections-out"] = now.connectionsOut;
    // Totals are sampled now, but the rates are those of the last tick.
    j["uplink"] = uplinkRate_;
    j["downlink"] = downlinkRate_;
    j["uplink-total"] = now.uplinkTotal;
    j["downlink-total"] = now.downlinkTotal;
    return j.dump();
}

void CommandHub::loop(uint64_t generation) {
    auto nextTick = std::chrono::steady_clock::now() + kStatsInterval;
    // Set back by the full delay so that a first change is due at once.
    auto lastGroups = std::chrono::steady_clock::now() - kGroupsDelay;
    StatsSample first = sources_.stats ? sources_.stats() : StatsSample{};
    std::unique_lock lock(mutex_);
    previous_ = first;
    previousAt_ = std::chrono::steady_clock::now();
    while (generation_ == generation) {
        if (clients_.empty()) {
            threadAlive_ = false;
            return;
        }
        auto now = std::chrono::steady_clock::now();
        bool tick = now >= nextTick;
        bool groupsDue = groupsDirty_ && now - lastGroups >= kGroupsDelay;
        bool needStats = false, needGroups = false, needActive = false;
        for (const auto& c : clients_) {
            needStats = needStats || (c.command == 1 && (tick || c.fresh));
            needGroups = needGroups || (c.command == 5 && (groupsDue || c.fresh));
            needActive = needActive || (c.command == 13 && (groupsDue || c.fresh));
        }
        if (groupsDue) {
            // Cleared before the texts are built, so a change made meanwhile raises it again and
            // gets its own message.
            groupsDirty_ = false;
            lastGroups = now;
        }
        if (tick) nextTick = now + kStatsInterval;
        if (!tick && !needStats && !needGroups && !needActive) {
            // A change 30 ms after the last round waits 70 ms more, unless a tick comes first.
            auto until = groupsDirty_ ? std::min(nextTick, lastGroups + kGroupsDelay) : nextTick;
            wake_.wait_until(lock, until);
            continue;
        }
        // The sources take locks of their owner, so they are called without this one.
        lock.unlock();
        if (tick) {
            StatsSample sample = sources_.stats ? sources_.stats() : StatsSample{};
            double seconds = std::chrono::duration<double>(now - previousAt_).count();
            bool sameRun = sample.run == previous_.run;
            // A new run counts from zero: 9000 before and 500 now gives 500. In the same run, 4000
            // more over 2 seconds gives 2000. A stopped service reports zero totals under the old
            // run number, and the negative difference becomes 0.
            int64_t up = sample.uplinkTotal - (sameRun ? previous_.uplinkTotal : 0);
            int64_t down = sample.downlinkTotal - (sameRun ? previous_.downlinkTotal : 0);
            uplinkRate_ = seconds > 0 ? static_cast<int64_t>(static_cast<double>(std::max<int64_t>(up, 0)) / seconds) : 0;
            downlinkRate_ = seconds > 0 ? static_cast<int64_t>(static_cast<double>(std::max<int64_t>(down, 0)) / seconds) : 0;
            previous_ = sample;
            previousAt_ = now;
        }
        std::string stats = needStats ? statsMessage() : std::string();
        std::string groups = needGroups && sources_.groups ? sources_.groups(false) : std::string("[]");
        std::string active = needActive && sources_.groups ? sources_.groups(true) : std::string("[]");
        lock.lock();
        std::vector<int64_t> gone;
        for (auto& c : clients_) {
            const std::string* text = nullptr;
            // A client added while the lock was released may find no text built for it; it stays
            // fresh and is served in the next round.
            if (c.command == 1 && (tick || c.fresh) && needStats) text = &stats;
            if (c.command == 5 && (groupsDue || c.fresh) && needGroups) text = &groups;
            if (c.command == 13 && (groupsDue || c.fresh) && needActive) text = &active;
            if (text == nullptr) continue;
            c.fresh = false;
            c.last = *text;
            if (!ports().post(c.port, *text)) gone.push_back(c.port);
        }
        // A port that no longer takes messages has been closed by the client.
        auto isGone = [&](const Client& c) {
            // Matching is by port alone, so clients sharing a closed port go together. remove_if
            // calls this once per client, which keeps the count right.
            if (std::find(gone.begin(), gone.end(), c.port) == gone.end()) return false;
            ++endedUnclaimed_[c.command];
            return true;
        };
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(), isGone), clients_.end());
    }
}

}  // namespace core
