/*
 * Builds an index-based graph of outbounds and groups and answers where traffic entering one of
 * them ends. load checks a configuration, puts two groups of its own in front and sorts the graph
 * so that members come before their groups. select and setDelay then change one entry under the
 * lock, raise the version and drop the cached result. The next call to resolution works out
 * choices, leaves and delays again in one pass, and resolve and groupsMessage read from it. load,
 * carryThrough and refuse write the table without the lock, so they must finish before other
 * threads use the router.
 */
#include "router.h"

#include "profile_parse.h"

#include <utility>

namespace core {

namespace {

// Plain outbounds are kept out of "auto", and out of "select" too unless the configuration has no
// proxy.
bool isPlain(const std::string& type) { return type == "direct" || type == "block" || type == "dns"; }

// A missing key and a value of another type both read as the empty string.
std::string text(const ojson& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Orders the outbounds so that every group comes after all of its members (Kahn's
// algorithm, linear in outbounds plus memberships). When groups form a cycle, answers
// false with `onCycle` set to an outbound on it.
bool nestingOrder(const std::vector<std::vector<size_t>>& members, std::vector<size_t>& order, size_t& onCycle) {
    // With members {0: [1, 2], 1: [2], 2: []} the counts start at 2, 1, 0. Outbound 2 goes first
    // and lowers them to 1 and 0, which releases 1, and 1 then releases 0: the order is 2, 1, 0.
    size_t n = members.size();
    std::vector<size_t> unresolved(n);
    std::vector<std::vector<size_t>> memberOf(n);
    for (size_t g = 0; g < n; ++g) {
        unresolved[g] = members[g].size();
        // A member listed twice is counted twice and also recorded twice here, so the group's
        // count still comes down to zero.
        for (size_t m : members[g]) memberOf[m].push_back(g);
    }
    order.clear();
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (unresolved[i] == 0) order.push_back(i);
    }
    // order doubles as the work queue: it grows inside the loop, so its size must be read afresh
    // on each round.
    for (size_t next = 0; next < order.size(); ++next) {
        for (size_t g : memberOf[order[next]]) {
            if (--unresolved[g] == 0) order.push_back(g);
        }
    }
    if (order.size() == n) return true;
    // Every group left over has a member left over; following them must come round.
    size_t at = 0;
    while (unresolved[at] == 0) ++at;
    std::vector<bool> seen(n, false);
    // The starting group may only lead to the cycle. With 0 naming 1, 1 naming 2 and 2 naming 1,
    // the walk goes 0, 1, 2, 1 and stops at 1, the first outbound met twice, which does lie on the
    // cycle.
    while (!seen[at]) {
        seen[at] = true;
        for (size_t m : members[at]) {
            if (unresolved[m] != 0) {
                at = m;
                break;
            }
        }
    }
    onCycle = at;
    return false;
}

std::string cycleError(const std::string& tag) { return "group \"" + tag + "\" is part of a cycle of groups"; }

}  // namespace

std::string checkGroupNesting(const ojson& outbounds) {
    if (!outbounds.is_array()) return {};
    std::map<std::string, size_t> index;
    std::vector<std::string> tags;
    for (const auto& o : outbounds) {
        // An entry that is not an object still gets an empty tag, so that positions in tags,
        // members and the list stay the same.
        std::string tag = o.is_object() ? text(o, "tag") : std::string();
        index.emplace(tag, tags.size());
        tags.push_back(tag);
    }
    std::vector<std::vector<size_t>> members(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const ojson& o = outbounds[i];
        if (!o.is_object()) continue;
        std::string type = text(o, "type");
        if (type != "selector" && type != "urltest") continue;
        std::string where = "group \"" + tags[i] + "\"";
        auto list = o.find("outbounds");
        if (list == o.end() || !list->is_array() || list->empty()) return where + " has no members";
        for (const auto& m : *list) {
            auto found = m.is_string() ? index.find(m.get<std::string>()) : index.end();
            if (found == index.end()) return where + " names an unknown member";
            members[i].push_back(found->second);
        }
        if (auto def = o.find("default"); def != o.end() && type == "selector") {
            bool isMember = false;
            for (const auto& m : *list) isMember = isMember || m == *def;
            if (!isMember) return where + " has a default that is not one of its members";
        }
    }
    std::vector<size_t> order;
    size_t onCycle = 0;
    if (!nestingOrder(members, order, onCycle)) return cycleError(tags[onCycle]);
    return {};
}

std::string Router::load(const ojson& config) {
    if (!config.is_object()) return "the configuration is not a JSON object";
    // Later steps lean on this check: front() needs groups with members, and index_.at throws on a
    // tag that does not exist.
    if (std::string problem = checkCoreConfig(config); !problem.empty()) return problem;
    std::vector<OutboundSpec> specs;
    std::vector<std::string> selectMembers{"auto"};
    std::vector<std::string> proxies;
    std::vector<std::string> ownGroups;
    for (const auto& o : config["outbounds"]) {
        OutboundSpec s;
        s.tag = o["tag"].get<std::string>();
        s.type = o["type"].get<std::string>();
        s.server = text(o, "server");
        if (auto p = o.find("server_port"); p != o.end() && p->is_number_integer()) s.port = p->get<int>();
        s.username = text(o, "username");
        s.password = text(o, "password");
        if (auto tls = o.find("tls"); tls != o.end() && tls->is_object()) {
            auto enabled = tls->find("enabled");
            s.tls = enabled != tls->end() && enabled->is_boolean() && enabled->get<bool>();
        }
        if (s.isGroup()) {
            for (const auto& m : o["outbounds"]) s.members.push_back(m.get<std::string>());
            s.defaultMember = text(o, "default");
            // Kept by tag for now, since the final positions are known only after the core's own
            // two groups have been put in front.
            ownGroups.push_back(s.tag);
        } else if (!isPlain(s.type)) {
            proxies.push_back(s.tag);
        }
        // The configuration's groups can be picked in "select" but do not join "auto", which
        // chooses among single proxies.
        if (!isPlain(s.type)) selectMembers.push_back(s.tag);
        specs.push_back(std::move(s));
    }
    // With only "direct" and "block" configured, "auto" gets these two and "select" gets "auto",
    // "direct" and "block". A dns outbound does not count as able to carry traffic.
    if (proxies.empty()) {
        // No proxy at all: the core's groups fall back to the plain outbounds.
        for (const auto& s : specs) {
            if (s.type == "direct" || s.type == "block") proxies.push_back(s.tag);
        }
        for (const auto& t : proxies) selectMembers.push_back(t);
        if (proxies.empty()) return "the configuration has no outbound that can carry traffic";
    }
    OutboundSpec select;
    select.tag = "select";
    select.type = "selector";
    select.members = selectMembers;
    select.defaultMember = "auto";
    OutboundSpec autoGroup;
    autoGroup.tag = "auto";
    autoGroup.type = "urltest";
    autoGroup.members = proxies;

    outbounds_.clear();
    // "select" must land at index 0 and "auto" at 1, because groupOrder_ is started with these
    // numbers below.
    outbounds_.push_back(std::move(select));
    outbounds_.push_back(std::move(autoGroup));
    for (auto& s : specs) outbounds_.push_back(std::move(s));
    index_.clear();
    // The index has to be complete before members are looked up, as a group may name an outbound
    // that comes later.
    for (size_t i = 0; i < outbounds_.size(); ++i) index_[outbounds_[i].tag] = i;
    members_.assign(outbounds_.size(), {});
    std::vector<size_t> selected(outbounds_.size(), 0);
    for (size_t i = 0; i < outbounds_.size(); ++i) {
        const OutboundSpec& s = outbounds_[i];
        for (const auto& m : s.members) members_[i].push_back(index_.at(m));
        // A selector without a default starts on its first member.
        if (s.type == "selector") selected[i] = index_.at(s.defaultMember.empty() ? s.members.front() : s.defaultMember);
    }
    size_t onCycle = 0;
    if (!nestingOrder(members_, nestingOrder_, onCycle)) return cycleError(outbounds_[onCycle].tag);
    groupOrder_ = {0, 1};
    for (const auto& g : ownGroups) groupOrder_.push_back(index_.at(g));

    std::lock_guard lock(mutex_);
    selected_ = std::move(selected);
    delays_.assign(outbounds_.size(), 0);
    // A new version and an empty cache go together: the version stops a computation still under
    // way from storing its old result.
    ++version_;
    cached_.reset();
    return {};
}

const size_t* Router::indexOf(const std::string& tag) const {
    auto it = index_.find(tag);
    return it == index_.end() ? nullptr : &it->second;
}

const OutboundSpec* Router::find(const std::string& tag) const {
    const size_t* i = indexOf(tag);
    // Points into outbounds_, so the pointer holds until the next load.
    return i == nullptr ? nullptr : &outbounds_[*i];
}

bool Router::isGroup(const std::string& tag) const {
    const OutboundSpec* s = find(tag);
    return s != nullptr && s->isGroup();
}

Router::Resolution Router::compute(const std::vector<size_t>& selected, const std::vector<int>& delays) const {
    Resolution r;
    size_t n = outbounds_.size();
    r.chosen.resize(n);
    r.leaf.resize(n);
    r.delay.resize(n);
    // Thanks to this order, the leaf and delay of a group's members are already filled in when the
    // group's turn comes.
    for (size_t i : nestingOrder_) {
        const OutboundSpec& s = outbounds_[i];
        size_t chosen = i;
        if (s.type == "selector") {
            chosen = selected[i];
        } else if (s.type == "urltest") {
            // The member with the lowest measured delay, else the first member.
            chosen = members_[i].front();
            // Starting at the failure value means that untested (0) and failed (65535) members
            // cannot win. Delays of 0, 120 and 80 choose the third member; on a tie the earlier
            // member stays.
            int best = kDelayFailed;
            for (size_t m : members_[i]) {
                if (r.delay[m] > 0 && r.delay[m] < best) {
                    best = r.delay[m];
                    chosen = m;
                }
            }
        }
        r.chosen[i] = chosen;
        // One step is enough however deep the nesting, since the chosen member's own leaf is
        // already known.
        r.leaf[i] = chosen == i ? i : r.leaf[chosen];
        r.delay[i] = chosen == i ? delays[i] : r.delay[chosen];
    }
    return r;
}

std::shared_ptr<const Router::Resolution> Router::resolution() const {
    std::vector<size_t> selected;
    std::vector<int> delays;
    uint64_t version;
    {
        std::lock_guard lock(mutex_);
        if (cached_) return cached_;
        selected = selected_;
        delays = delays_;
        version = version_;
    }
    auto fresh = std::make_shared<const Resolution>(compute(selected, delays));
    std::lock_guard lock(mutex_);
    // If a selection or delay changed during the computation, the caller still gets this result
    // but it is not cached, and the next call computes afresh.
    if (version == version_) cached_ = fresh;
    return fresh;
}

const OutboundSpec* Router::resolve(const std::string& tag) const {
    const size_t* i = indexOf(tag);
    if (i == nullptr) return nullptr;
    // The pointer refers to the outbound table and not to the Resolution, so it outlives the
    // temporary shared pointer.
    return &outbounds_[resolution()->leaf[*i]];
}

std::vector<const OutboundSpec*> Router::leavesOf(const std::string& group) const {
    std::vector<const OutboundSpec*> out;
    const size_t* start = indexOf(group);
    if (start == nullptr) return out;
    // Depth-first in member order, without recursion: nesting can be as deep as the
    // configuration is long.
    std::vector<bool> seen(outbounds_.size(), false);
    std::vector<std::pair<size_t, size_t>> stack{{*start, 0}};  // outbound, next member
    seen[*start] = true;
    while (!stack.empty()) {
        // These references into the stack die with pop_back or emplace_back, so next is advanced
        // before the push and neither is used afterwards.
        auto& [at, next] = stack.back();
        // A starting tag that is not a group is answered with just that outbound.
        if (!outbounds_[at].isGroup()) {
            out.push_back(&outbounds_[at]);
            stack.pop_back();
            continue;
        }
        if (next == members_[at].size()) {
            stack.pop_back();
            continue;
        }
        size_t m = members_[at][next++];
        // An outbound shared by several groups is visited once, at its first place in member
        // order.
        if (!seen[m]) {
            seen[m] = true;
            stack.emplace_back(m, 0);
        }
    }
    return out;
}

void Router::carryThrough(const std::string& tag, Relay relay) {
    // An unknown tag is silently ignored, here and in refuse.
    if (const size_t* i = indexOf(tag)) outbounds_[*i].relay = std::move(relay);
}

void Router::refuse(const std::string& tag, std::string reason) {
    if (const size_t* i = indexOf(tag)) outbounds_[*i].refusal = std::move(reason);
}

std::string Router::select(const std::string& group, const std::string& member) {
    const size_t* g = indexOf(group);
    if (g == nullptr) return "no group with the tag \"" + group + "\"";
    if (outbounds_[*g].type != "selector") return "the group \"" + group + "\" chooses its member by delay and cannot be set";
    const size_t* m = indexOf(member);
    bool isMember = false;
    // An unknown member tag leaves m null and so gets the same answer as an outbound outside the
    // group. The dereference of m below relies on this loop having found it.
    for (size_t i : members_[*g]) isMember = isMember || (m != nullptr && i == *m);
    if (!isMember) return "\"" + member + "\" is not a member of the group \"" + group + "\"";
    std::lock_guard lock(mutex_);
    selected_[*g] = *m;
    ++version_;
    cached_.reset();
    return {};
}

void Router::setDelay(const std::string& tag, int delayMs) {
    const size_t* i = indexOf(tag);
    if (i == nullptr) return;
    std::lock_guard lock(mutex_);
    // A delay set on a group has no effect on the result, because compute takes a group's delay
    // from its chosen member.
    delays_[*i] = delayMs;
    ++version_;
    cached_.reset();
}

std::string Router::groupsMessage(bool activeOnly) const {
    // One snapshot serves the whole message, so selections and delays belong to the same state
    // even if either changes meanwhile.
    auto r = resolution();
    ojson groups = ojson::array();
    for (size_t g : groupOrder_) {
        const OutboundSpec& spec = outbounds_[g];
        size_t selected = r->chosen[g];
        ojson items = ojson::array();
        for (size_t m : members_[g]) {
            if (activeOnly && m != selected) continue;
            // For a member that is itself a group, the delay shown is that of the outbound it
            // currently ends at.
            items.push_back({{"tag", outbounds_[m].tag}, {"type", outbounds_[m].type}, {"url-test-delay", r->delay[m]}});
        }
        groups.push_back({{"tag", spec.tag}, {"type", spec.type}, {"selected", outbounds_[selected].tag}, {"items", std::move(items)}});
    }
    return groups.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace core
