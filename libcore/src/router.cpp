#include "router.h"

#include "profile_parse.h"

#include <functional>
#include <set>

namespace core {

namespace {
constexpr int kMaxNesting = 16;

bool isPlain(const std::string& type) { return type == "direct" || type == "block" || type == "dns"; }

std::string text(const ojson& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string Router::load(const ojson& config) {
    if (!config.is_object()) return "the configuration is not a JSON object";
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
            ownGroups.push_back(s.tag);
        } else if (!isPlain(s.type)) {
            proxies.push_back(s.tag);
        }
        if (!isPlain(s.type)) selectMembers.push_back(s.tag);
        specs.push_back(std::move(s));
    }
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

    std::lock_guard lock(mutex_);
    outbounds_.clear();
    index_.clear();
    groupOrder_ = {"select", "auto"};
    outbounds_.push_back(std::move(select));
    outbounds_.push_back(std::move(autoGroup));
    for (auto& s : specs) outbounds_.push_back(std::move(s));
    for (auto& g : ownGroups) groupOrder_.push_back(g);
    for (size_t i = 0; i < outbounds_.size(); ++i) index_[outbounds_[i].tag] = i;
    selected_.clear();
    delays_.clear();
    for (const auto& s : outbounds_) {
        if (s.type == "selector") selected_[s.tag] = s.defaultMember.empty() ? s.members.front() : s.defaultMember;
    }
    return {};
}

const OutboundSpec* Router::find(const std::string& tag) const {
    auto it = index_.find(tag);
    return it == index_.end() ? nullptr : &outbounds_[it->second];
}

bool Router::isGroup(const std::string& tag) const {
    const OutboundSpec* s = find(tag);
    return s != nullptr && s->isGroup();
}

std::string Router::selectedLocked(const OutboundSpec& group, int depth) const {
    if (group.type == "selector") {
        auto it = selected_.find(group.tag);
        return it != selected_.end() ? it->second : group.members.front();
    }
    // urltest: the member with the lowest measured delay, else the first member.
    std::string best = group.members.front();
    int bestDelay = kDelayFailed;
    for (const auto& m : group.members) {
        int d = delayLocked(m, depth + 1);
        if (d > 0 && d < bestDelay) {
            bestDelay = d;
            best = m;
        }
    }
    return best;
}

int Router::delayLocked(const std::string& tag, int depth) const {
    const OutboundSpec* s = find(tag);
    if (s == nullptr || depth > kMaxNesting) return 0;
    if (s->isGroup()) return delayLocked(selectedLocked(*s, depth + 1), depth + 1);
    auto it = delays_.find(tag);
    return it == delays_.end() ? 0 : it->second;
}

const OutboundSpec* Router::resolveLocked(const std::string& tag, int depth) const {
    const OutboundSpec* s = find(tag);
    if (s == nullptr || depth > kMaxNesting) return nullptr;
    if (!s->isGroup()) return s;
    return resolveLocked(selectedLocked(*s, depth), depth + 1);
}

const OutboundSpec* Router::resolve(const std::string& tag) const {
    std::lock_guard lock(mutex_);
    return resolveLocked(tag, 0);
}

std::vector<const OutboundSpec*> Router::leavesOf(const std::string& group) const {
    std::vector<const OutboundSpec*> out;
    std::set<std::string> seen;
    // Depth-first in member order.
    std::function<void(const std::string&, int)> visit = [&](const std::string& tag, int depth) {
        const OutboundSpec* s = find(tag);
        if (s == nullptr || depth > kMaxNesting || !seen.insert(tag).second) return;
        if (!s->isGroup()) {
            out.push_back(s);
            return;
        }
        for (const auto& m : s->members) visit(m, depth + 1);
    };
    visit(group, 0);
    return out;
}

std::string Router::select(const std::string& group, const std::string& member) {
    const OutboundSpec* g = find(group);
    if (g == nullptr) return "no group with the tag \"" + group + "\"";
    if (g->type != "selector") return "the group \"" + group + "\" chooses its member by delay and cannot be set";
    bool isMember = false;
    for (const auto& m : g->members) isMember = isMember || m == member;
    if (!isMember) return "\"" + member + "\" is not a member of the group \"" + group + "\"";
    std::lock_guard lock(mutex_);
    selected_[group] = member;
    return {};
}

void Router::setDelay(const std::string& tag, int delayMs) {
    std::lock_guard lock(mutex_);
    delays_[tag] = delayMs;
}

std::string Router::groupsMessage(bool activeOnly) const {
    std::lock_guard lock(mutex_);
    ojson groups = ojson::array();
    for (const auto& tag : groupOrder_) {
        const OutboundSpec* g = find(tag);
        if (g == nullptr) continue;
        std::string selected = selectedLocked(*g, 0);
        ojson items = ojson::array();
        for (const auto& m : g->members) {
            if (activeOnly && m != selected) continue;
            const OutboundSpec* ms = find(m);
            items.push_back({{"tag", m}, {"type", ms ? ms->type : "unknown"}, {"url-test-delay", delayLocked(m, 0)}});
        }
        groups.push_back({{"tag", g->tag}, {"type", g->type}, {"selected", selected}, {"items", std::move(items)}});
    }
    return groups.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace core
