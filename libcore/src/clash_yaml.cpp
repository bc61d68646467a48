/*
 * Turns a Clash YAML profile into a list of outbound JSON objects. The reader takes libyaml events
 * one by one, keeps a stack of open collections and works out from its top where the next node
 * belongs; finished nodes go to their parent, to the proxy converter or nowhere. Each proxy is
 * checked against size limits and then converted by its type. A proxy that cannot be converted is
 * counted and skipped, while an error in the profile itself ends the reading.
 */
#include "clash_yaml.h"

#include "entry_budget.h"
#include "text.h"

#include <yaml.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

namespace core {

namespace {

// What a proxy list cannot need: deeper nesting, more nodes held at once (the anchored
// parts and the proxy being read) or, counting every alias as a copy, a larger proxies
// list. Past these the profile is refused before it takes the time or the memory.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxHeldNodes = 500'000;
constexpr size_t kMaxExpandedSize = size_t{64} << 20;  // 16 per node or key plus its text
constexpr size_t kMaxListItems = 1000;                 // in one list field of a proxy

// Anchored lists that alias each other can double the size at each step, so a plain sum could wrap
// round to a small number and slip under the limit.
size_t addSaturating(size_t a, size_t b) { return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b; }

// A YAML node as the converter reads it. An alias shares the anchored node.
struct Node;
using NodeRef = std::shared_ptr<const Node>;

// Each node counts itself in the reader's counter while it lives, so the node limit is about what
// is held now, not about the total read. Copying is off because a copied node would lower a count
// it had not raised.
struct Node {
    enum class Kind { null, scalar, sequence, mapping };
    explicit Node(size_t& held) : held(held) { ++held; }
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind = Kind::null;
    std::string scalar;
    std::vector<NodeRef> items;
    std::vector<std::pair<std::string, NodeRef>> members;  // scalar keys only, in order
    size_t expanded = 16;  // the size with every alias inside copied, saturating
    size_t& held;
};

// Aliases may chain anchored nodes as deep as the node bound: the children whose last
// owner goes are let go one by one here, not by recursion.
Node::~Node() {
    --held;
    std::vector<NodeRef> pending = std::move(items);
    for (auto& member : members) pending.push_back(std::move(member.second));
    while (!pending.empty()) {
        NodeRef node = std::move(pending.back());
        pending.pop_back();
        // A count of one means this reference is the last, so the children are moved to the
        // pending list before the node dies and its own destructor finds nothing left to walk. A
        // node that is still shared keeps its children. The cast is allowed because nodes are
        // created non-const.
        if (node.use_count() == 1) {
            auto& last = const_cast<Node&>(*node);
            for (auto& item : last.items) pending.push_back(std::move(item));
            for (auto& member : last.members) pending.push_back(std::move(member.second));
        }
    }
}

// A proxy refused while its fields are read.
struct Refusal {
    // Thrown while a list field is read and caught in convertCaught(), so it costs one proxy and
    // not the profile.
    std::string reason;
};

// The first member of that name, as a mapping lookup finds it.
const Node* member(const Node& map, const char* key) {
    for (const auto& [name, value] : map.members) {
        if (name == key) return value.get();
    }
    return nullptr;
}

// Scalar text of a mapping member, or "" when absent or not a scalar.
std::string text(const Node& map, const char* key) {
    // A YAML null is not a scalar here, so "password: ~" reads the same as a missing password.
    const Node* n = member(map, key);
    return n != nullptr && n->kind == Node::Kind::scalar ? n->scalar : std::string();
}

bool flag(const Node& map, const char* key) {
    std::string v = toLower(text(map, key));
    return v == "true" || v == "1" || v == "yes";
}

// Takes either a comma-separated scalar or a sequence: "h2, http/1.1" gives two trimmed entries.
// Sequence items are taken as they stand, without splitting or trimming, and empty or non-scalar
// ones are left out.
std::vector<std::string> textList(const Node& map, const char* key) {
    std::vector<std::string> out;
    const Node* n = member(map, key);
    if (n == nullptr) return out;
    if (n->kind == Node::Kind::scalar) {
        // Commas are counted before anything is split: 999 commas make 1000 parts and pass, 1000
        // commas make 1001 and are refused, which matches the limit for sequences below.
        if (std::count(n->scalar.begin(), n->scalar.end(), ',') >= static_cast<std::ptrdiff_t>(kMaxListItems))
            throw Refusal{"the list \"" + std::string(key) + "\" is too long"};
        for (auto part : split(n->scalar, ',')) {
            if (auto t = trim(part); !t.empty()) out.emplace_back(t);
        }
    } else if (n->kind == Node::Kind::sequence) {
        if (n->items.size() > kMaxListItems) throw Refusal{"the list \"" + std::string(key) + "\" is too long"};
        for (const auto& item : n->items) {
            if (item->kind == Node::Kind::scalar && !item->scalar.empty()) out.push_back(item->scalar);
        }
    }
    return out;
}

const Node* child(const Node& map, const char* key) {
    const Node* n = member(map, key);
    return n != nullptr && n->kind == Node::Kind::mapping ? n : nullptr;
}

// With "on" false nothing is written, even if the proxy has other TLS fields. The caller names the
// server name key because vmess and vless entries use "servername" where the other types use
// "sni".
void addTls(ojson& o, const Node& p, bool on, const char* sniKey) {
    if (!on) return;
    ojson tls{{"enabled", true}};
    std::string sni = text(p, sniKey);
    if (!sni.empty()) tls["server_name"] = sni;
    if (flag(p, "skip-cert-verify")) tls["insecure"] = true;
    if (auto alpn = textList(p, "alpn"); !alpn.empty()) tls["alpn"] = alpn;
    if (std::string fp = text(p, "client-fingerprint"); !fp.empty()) tls["utls"] = {{"enabled", true}, {"fingerprint", fp}};
    if (const Node* reality = child(p, "reality-opts")) {
        ojson r{{"enabled", true}, {"public_key", text(*reality, "public-key")}};
        if (std::string sid = text(*reality, "short-id"); !sid.empty()) r["short_id"] = sid;
        tls["reality"] = r;
    }
    o["tls"] = tls;
}

// A missing network, or one not handled here such as "tcp", leaves the outbound without a
// transport.
void addTransport(ojson& o, const Node& p) {
    std::string network = toLower(text(p, "network"));
    if (network == "ws") {
        ojson t{{"type", "ws"}};
        if (const Node* ws = child(p, "ws-opts")) {
            if (std::string path = text(*ws, "path"); !path.empty()) t["path"] = path;
            if (const Node* headers = child(*ws, "headers")) {
                if (std::string host = text(*headers, "Host"); !host.empty()) t["headers"] = {{"Host", host}};
            }
        }
        o["transport"] = t;
    } else if (network == "grpc") {
        const Node* grpc = child(p, "grpc-opts");
        o["transport"] = {{"type", "grpc"}, {"service_name", grpc ? text(*grpc, "grpc-service-name") : std::string()}};
    } else if (network == "h2" || network == "http") {
        ojson t{{"type", "http"}};
        if (const Node* opts = child(p, network == "h2" ? "h2-opts" : "http-opts")) {
            if (auto hosts = textList(*opts, "host"); !hosts.empty()) t["host"] = hosts;
            const Node* path = member(*opts, "path");
            // The path may be a single text or a list; of a list only the first item is used, and
            // only if it is a scalar.
            if (path != nullptr && path->kind == Node::Kind::scalar) t["path"] = path->scalar;
            else if (path != nullptr && path->kind == Node::Kind::sequence && !path->items.empty() &&
                     path->items[0]->kind == Node::Kind::scalar)
                t["path"] = path->items[0]->scalar;
        }
        o["transport"] = t;
    }
}

// Reads the leading digits and ignores what follows: "30 Mbps" gives 30. When no number from 1 to
// 1000000 comes out, the fallback is used.
int mbps(const std::string& value, int fallback) {
    std::string digits = value.substr(0, value.find_first_not_of("0123456789"));
    auto v = parseInt(digits, 1, 1000000);
    return v ? static_cast<int>(*v) : fallback;
}

// Either ok is true and outbound is filled, or error says why the proxy was refused.
struct Converted {
    bool ok = false;
    ojson outbound;
    std::string error;
};

// Checks what all types share first (mapping, name, server, port), then fills the fields of the
// one type. The index counts from zero and messages count from one, so index 0 is reported as
// "proxy 1".
Converted convert(const Node& p, size_t index) {
    Converted c;
    std::string where = "proxy " + std::to_string(index + 1);
    if (p.kind != Node::Kind::mapping) {
        c.error = where + ": not a mapping";
        return c;
    }
    std::string name = std::string(trim(text(p, "name")));
    std::string type = toLower(text(p, "type"));
    std::string server = text(p, "server");
    auto port = parsePort(text(p, "port"));
    if (name.empty()) {
        c.error = where + ": the name is missing";
        return c;
    }
    if (server.empty() || !port) {
        c.error = where + ": the server or port is not valid";
        return c;
    }
    ojson o;
    o["tag"] = name;
    // Reads the port without a check, so it may be called only after the test above has turned
    // away proxies without a valid one.
    auto set = [&](const char* singType) {
        o["type"] = singType;
        o["server"] = server;
        o["server_port"] = *port;
    };
    if (type == "ss") {
        set("shadowsocks");
        o["method"] = text(p, "cipher");
        o["password"] = text(p, "password");
        if (o["method"].get<std::string>().empty() || o["password"].get<std::string>().empty()) {
            c.error = where + ": the cipher or password is missing";
            return c;
        }
        if (std::string plugin = text(p, "plugin"); !plugin.empty()) {
            o["plugin"] = plugin == "obfs" ? "obfs-local" : plugin;
            if (const Node* opts = child(p, "plugin-opts")) {
                std::string joined;
                // Joins the options into one text: mode "tls" and host "h" become
                // "obfs=tls;obfs-host=h". Nested values have no place in that form and are
                // skipped.
                for (const auto& [name, value] : opts->members) {
                    if (value->kind != Node::Kind::scalar) continue;
                    std::string key = name;
                    if (key == "mode") key = "obfs";
                    if (key == "host") key = "obfs-host";
                    if (!joined.empty()) joined += ';';
                    joined += key + "=" + value->scalar;
                }
                o["plugin_opts"] = joined;
            }
        }
    } else if (type == "vmess" || type == "vless") {
        set(type.c_str());
        o["uuid"] = text(p, "uuid");
        if (o["uuid"].get<std::string>().empty()) {
            c.error = where + ": the user id is missing";
            return c;
        }
        if (type == "vmess") {
            std::string cipher = text(p, "cipher");
            o["security"] = cipher.empty() ? "auto" : cipher;
            // A missing or unusable alterId becomes 0 and does not refuse the proxy.
            o["alter_id"] = parseInt(text(p, "alterId"), 0, 65535).value_or(0);
        } else if (std::string flow = text(p, "flow"); !flow.empty()) {
            o["flow"] = flow;
        }
        addTls(o, p, flag(p, "tls"), "servername");
        addTransport(o, p);
    } else if (type == "trojan") {
        set("trojan");
        o["password"] = text(p, "password");
        if (o["password"].get<std::string>().empty()) {
            c.error = where + ": the password is missing";
            return c;
        }
        // Trojan gets its TLS block whatever the "tls" field says, as do tuic and both hysteria
        // types below.
        addTls(o, p, true, "sni");
        addTransport(o, p);
    } else if (type == "socks5" || type == "http") {
        set(type == "socks5" ? "socks" : "http");
        if (type == "socks5") o["version"] = "5";
        // The password is written only together with a user name.
        if (std::string user = text(p, "username"); !user.empty()) {
            o["username"] = user;
            o["password"] = text(p, "password");
        }
        addTls(o, p, flag(p, "tls"), "sni");
    } else if (type == "tuic") {
        set("tuic");
        o["uuid"] = text(p, "uuid");
        o["password"] = text(p, "password");
        if (std::string cc = text(p, "congestion-controller"); !cc.empty()) o["congestion_control"] = cc;
        if (std::string mode = text(p, "udp-relay-mode"); !mode.empty()) o["udp_relay_mode"] = mode;
        addTls(o, p, true, "sni");
    } else if (type == "hysteria") {
        set("hysteria");
        // The two numbers are the rates used when the profile gives no readable one.
        o["up_mbps"] = mbps(text(p, "up"), 10);
        o["down_mbps"] = mbps(text(p, "down"), 50);
        std::string auth = text(p, "auth-str");
        if (auth.empty()) auth = text(p, "auth_str");
        if (!auth.empty()) o["auth_str"] = auth;
        if (std::string obfs = text(p, "obfs"); !obfs.empty()) o["obfs"] = obfs;
        addTls(o, p, true, "sni");
    } else if (type == "hysteria2") {
        set("hysteria2");
        if (std::string pw = text(p, "password"); !pw.empty()) o["password"] = pw;
        // Here obfs is an object with a type and a password, while the older hysteria type above
        // takes it as plain text.
        if (std::string obfs = text(p, "obfs"); !obfs.empty())
            o["obfs"] = {{"type", obfs}, {"password", text(p, "obfs-password")}};
        addTls(o, p, true, "sni");
    } else if (type == "wireguard") {
        set("wireguard");
        o["private_key"] = text(p, "private-key");
        o["peer_public_key"] = text(p, "public-key");
        if (o["private_key"].get<std::string>().empty() || o["peer_public_key"].get<std::string>().empty()) {
            c.error = where + ": a key is missing";
            return c;
        }
        std::vector<std::string> addresses;
        // A bare address gets the prefix of a single host, /32 here and /128 for IPv6; one that
        // already has a slash is kept as written.
        if (std::string ip = text(p, "ip"); !ip.empty()) addresses.push_back(ip.find('/') == std::string::npos ? ip + "/32" : ip);
        if (std::string ip6 = text(p, "ipv6"); !ip6.empty()) addresses.push_back(ip6.find('/') == std::string::npos ? ip6 + "/128" : ip6);
        o["local_address"] = addresses;
        if (auto mtu = parseInt(text(p, "mtu"), 576, 65535)) o["mtu"] = *mtu;
        if (std::string psk = text(p, "pre-shared-key"); !psk.empty()) o["pre_shared_key"] = psk;
    } else if (type == "ssh") {
        set("ssh");
        o["user"] = text(p, "username");
        if (std::string pw = text(p, "password"); !pw.empty()) o["password"] = pw;
        if (std::string pk = text(p, "private-key"); !pk.empty()) o["private_key"] = pk;
        if (auto hk = textList(p, "host-key"); !hk.empty()) o["host_key"] = hk;
    } else {
        // The type comes from the profile, so it is cut to 32 bytes for the message. The cut can
        // split a multi-byte character, which is why the cleaning comes after it.
        c.error = where + ": the type \"" + sanitizeUtf8(type.substr(0, 32)) + "\" is not supported";
        return c;
    }
    c.ok = true;
    c.outbound = std::move(o);
    return c;
}


Converted convertCaught(const Node& p, size_t index) {
    try {
        return convert(p, index);
    } catch (const Refusal& r) {
        Converted c;
        c.error = "proxy " + std::to_string(index + 1) + ": " + r.reason;
        return c;
    }
}

// Reads the first YAML document from libyaml's events, building nodes only where they
// may be read: the items of the top-level "proxies" list, one at a time, and anchored
// nodes that come before the end of that list (an alias in it may name them). Each
// finished proxy is converted at once and its nodes are let go.
class Reader {
public:
    // Call it once per reader: it moves the outcome away and does not reset the flags, counters or
    // budget.
    ClashOutcome read(std::string_view input);

private:
    // Where the next node goes.
    enum class Slot { document, proxiesValue, proxyItem, key, read, unread };
    // "root" is the top-level mapping, "proxies" the list written out under that key, "built" a
    // collection with a node behind it. For "skipped" only the nesting is followed.
    enum class Role { root, proxies, built, skipped };

    // One open collection. The key fields matter only for mappings, where keys and values arrive
    // as separate nodes.
    struct Frame {
        Role role = Role::skipped;
        bool mapping = false;
        bool isProxiesValue = false;
        std::string anchor;
        size_t anchorSerial = 0;
        std::shared_ptr<Node> node;  // built frames only
        bool expectKey = true;       // mappings: the next node is a key
        bool keyReadable = false;    // mappings: the pending key is a scalar
        std::string key;
    };

    Slot slotOfNext() const;
    // Once the proxies list has ended, no later alias can reach a proxy, so anchored nodes are no
    // longer worth building.
    bool keeps(bool anchored) const { return anchored && !proxiesDone_; }
    void onScalar(const yaml_event_t& e);
    void onAlias(const yaml_event_t& e);
    void onStart(bool mapping, const yaml_char_t* anchor);
    void onEnd();
    // A finished node (null when it was not built) goes to its slot.
    void place(Slot slot, const NodeRef& node);
    size_t defineAnchor(const std::string& name, const NodeRef& node);
    void nextInParent();
    void proxiesList(const NodeRef& node);
    void proxy(const Node& node);
    std::shared_ptr<Node> newNode(Node::Kind kind);
    // The first reason stays. The event loop stops on it, so handlers can simply return after
    // failing.
    void fail(std::string reason) {
        if (out_.error.empty()) out_.error = std::move(reason);
    }

    size_t held_ = 0;  // live nodes; declared first so that it outlives them
    // An alias names the node of the latest anchor of that name, as written: a collection
    // defines its anchor where it begins (null until it ends), a node inside it may define
    // the same name anew. Null: known, but not kept or not finished.
    struct Anchor {
        NodeRef node;
        size_t serial = 0;
    };
    std::unordered_map<std::string, Anchor> anchors_;
    size_t anchorSerial_ = 0;
    std::vector<Frame> stack_;
    bool rootIsMapping_ = false;
    // Set when the value of "proxies" begins, while proxiesDone_ is set when it ends. In between,
    // anchored nodes are still kept.
    bool proxiesSeen_ = false;
    bool proxiesDone_ = false;
    bool proxiesNotList_ = false;
    size_t index_ = 0;
    // Grows over the whole list, unlike held_, which falls again as finished proxies are let go.
    size_t expanded_ = 0;
    EntryBudget budget_{"proxies"};
    ClashOutcome out_;
};

// Returns null after recording the failure, so callers must test the result before using it.
std::shared_ptr<Node> Reader::newNode(Node::Kind kind) {
    if (held_ >= kMaxHeldNodes) {
        fail("the Clash profile is not readable: a part of it holds more than " + groupedNumber(kMaxHeldNodes) + " nodes");
        return nullptr;
    }
    auto node = std::make_shared<Node>(held_);
    node->kind = kind;
    return node;
}

// The answer depends on the top of the stack, so ask before pushing a new frame and after popping
// a finished one.
Reader::Slot Reader::slotOfNext() const {
    if (stack_.empty()) return Slot::document;
    const Frame& parent = stack_.back();
    switch (parent.role) {
        case Role::proxies: return Slot::proxyItem;
        case Role::root:
            if (parent.expectKey) return Slot::key;
            // Only the first "proxies" key counts; the value of a repeated one is passed over.
            return parent.keyReadable && parent.key == "proxies" && !proxiesSeen_ ? Slot::proxiesValue : Slot::unread;
        case Role::built:
            if (parent.mapping && parent.expectKey) return Slot::key;
            // A value whose key was not a scalar has no name to be stored under, so it is not
            // read.
            return !parent.mapping || parent.keyReadable ? Slot::read : Slot::unread;
        case Role::skipped: return Slot::unread;
    }
    return Slot::unread;
}

void Reader::onScalar(const yaml_event_t& e) {
    const auto& s = e.data.scalar;
    std::string anchor = s.anchor != nullptr ? reinterpret_cast<const char*>(s.anchor) : "";
    std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
    Slot slot = slotOfNext();
    // Keys of the root and of built mappings need a node for their text. Inside skipped
    // collections the slot is "unread", so scalars there cost nothing unless they are anchored.
    bool build = slot == Slot::proxyItem || slot == Slot::read || slot == Slot::key || slot == Slot::proxiesValue ||
                 keeps(!anchor.empty());
    if (!build) {
        // The name is recorded even without a node, so that a later alias to it is not mistaken
        // for an unknown one.
        if (!anchor.empty()) defineAnchor(anchor, nullptr);
        return place(slot, nullptr);
    }
    // An untagged plain "~", "null" or nothing is null.
    bool null = s.tag == nullptr && s.style == YAML_PLAIN_SCALAR_STYLE &&
                (value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL");
    auto node = newNode(null ? Node::Kind::null : Node::Kind::scalar);
    if (!node) return;
    node->scalar.assign(value);
    node->expanded = 16 + value.size();
    if (!anchor.empty()) defineAnchor(anchor, node);
    place(slot, node);
}

void Reader::onAlias(const yaml_event_t& e) {
    auto it = anchors_.find(reinterpret_cast<const char*>(e.data.alias.anchor));
    if (it == anchors_.end()) return fail("the Clash profile is not readable (line " + std::to_string(e.start_mark.line + 1) + ")");
    // This is null for a collection that is still open. An alias inside its own anchor therefore
    // never links back to it, and the shared nodes cannot form a cycle.
    NodeRef node = it->second.node;
    place(slotOfNext(), node);
}

void Reader::onStart(bool mapping, const yaml_char_t* anchorText) {
    // Skipped collections count too: 64 may be open at once, and the 65th is refused.
    if (stack_.size() >= kMaxDepth)
        return fail("the Clash profile is not readable: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    Slot slot = slotOfNext();
    Frame f;
    f.role = Role::skipped;
    f.mapping = mapping;
    // Has to be remembered, because proxiesSeen_ is set below and slotOfNext() would answer
    // "unread" when this value ends.
    f.isProxiesValue = slot == Slot::proxiesValue;
    if (anchorText != nullptr) {
        f.anchor = reinterpret_cast<const char*>(anchorText);
        f.anchorSerial = defineAnchor(f.anchor, nullptr);
    }
    if (slot == Slot::document) {
        rootIsMapping_ = mapping;
        if (mapping) f.role = Role::root;
    } else if (slot == Slot::proxiesValue) {
        proxiesSeen_ = true;
        // A mapping stays skipped and arrives in place() without a node, which marks the value as
        // not a list.
        if (!mapping) f.role = Role::proxies;
    } else if (slot == Slot::proxyItem || slot == Slot::read || keeps(!f.anchor.empty())) {
        f.role = Role::built;
        f.node = newNode(mapping ? Node::Kind::mapping : Node::Kind::sequence);
        if (!f.node) return;
    }
    stack_.push_back(std::move(f));
}

void Reader::onEnd() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    Slot slot = slotOfNext();
    if (f.isProxiesValue) slot = Slot::proxiesValue;
    if (f.role == Role::proxies) {
        // Its items were read one by one; a later alias to it is never read.
        proxiesDone_ = true;
        // Going through place() would hand over a null node and report a list that was read
        // properly as not a list.
        return nextInParent();
    }
    bool built = f.role == Role::built;
    if (built && !f.anchor.empty()) {
        Anchor& anchor = anchors_[f.anchor];
        // In "&a [ &a 1 ]" the list takes serial 1 and the scalar serial 2. When the list ends the
        // serials differ, so the name goes on meaning the scalar.
        if (anchor.serial == f.anchorSerial) anchor.node = f.node;
    }
    place(slot, built ? NodeRef(f.node) : nullptr);
}

size_t Reader::defineAnchor(const std::string& name, const NodeRef& node) {
    // Replaces an earlier anchor of the same name; nodes that already hold the old one keep it
    // alive.
    anchors_[name] = Anchor{node, ++anchorSerial_};
    return anchorSerial_;
}

void Reader::place(Slot slot, const NodeRef& node) {
    switch (slot) {
        case Slot::document: return;
        case Slot::proxiesValue:
            proxiesSeen_ = true;
            proxiesList(node);
            proxiesDone_ = true;
            break;
        case Slot::proxyItem:
            // Items are always built, and an alias names a kept node until the list ends.
            if (node) proxy(*node);
            else fail("the Clash profile is not readable");
            break;
        case Slot::key: {
            Frame& parent = stack_.back();
            // An alias to a scalar works as a key too. A null or a collection does not, and its
            // value is then dropped.
            parent.keyReadable = node && node->kind == Node::Kind::scalar;
            parent.key = parent.keyReadable ? node->scalar : std::string();
            break;
        }
        case Slot::read: {
            Frame& parent = stack_.back();
            Node& into = *parent.node;
            // A mapping with just "port: 443" comes to 16 for itself, 19 for the value and 20 for
            // the key, 55 in all. An aliased child adds its full size each time, though it is held
            // once.
            into.expanded = addSaturating(into.expanded, node ? node->expanded : 16);
            if (!node) break;
            if (parent.mapping) {
                // The key's size has to be taken before the next line moves the key away.
                into.expanded = addSaturating(into.expanded, 16 + parent.key.size());
                into.members.emplace_back(std::move(parent.key), node);
            } else {
                into.items.push_back(node);
            }
            break;
        }
        case Slot::unread: break;
    }
    nextInParent();
}

// A mapping alternates between keys and values.
void Reader::nextInParent() {
    if (stack_.empty() || !stack_.back().mapping) return;
    Frame& parent = stack_.back();
    // keyReadable is cleared with each new key, so one entry's key cannot vouch for the next
    // entry's value.
    parent.expectKey = !parent.expectKey;
    if (parent.expectKey) parent.keyReadable = false;
}

// The value of "proxies" when it is not written out as a list here: an alias to a list,
// or something else.
void Reader::proxiesList(const NodeRef& node) {
    if (!node || node->kind != Node::Kind::sequence) {
        proxiesNotList_ = true;
        return;
    }
    for (const auto& item : node->items) {
        proxy(*item);
        // Stops for errors of the whole profile only; a refused proxy leaves this error empty and
        // the list goes on.
        if (!out_.error.empty()) return;
    }
}

void Reader::proxy(const Node& node) {
    if (std::string problem = budget_.countEntry(); !problem.empty()) return fail(problem);
    expanded_ = addSaturating(expanded_, node.expanded);
    // The sum covers all proxies so far: a 1 MiB proxy aliased 65 times is refused although memory
    // holds it once.
    if (expanded_ > kMaxExpandedSize)
        return fail("the Clash profile is not readable: its proxies, with every alias copied, are larger than 64 MiB");
    // The index moves on for refused proxies as well, so the number in a message is the position
    // in the list.
    Converted c = convertCaught(node, index_++);
    if (c.ok) {
        if (std::string problem = budget_.countValues(c.outbound); !problem.empty()) return fail(problem);
        out_.outbounds.push_back(std::move(c.outbound));
    } else {
        if (out_.refused == 0) out_.firstError = c.error;
        ++out_.refused;
    }
}

ClashOutcome Reader::read(std::string_view input) {
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
        out_.error = "the Clash profile is not readable";
        return std::move(out_);
    }
    // libyaml reads the input in place, so the text must stay alive until the parser is deleted.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);
    bool documentDone = false;
    while (!documentDone && out_.error.empty()) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event)) {
            fail("the Clash profile is not readable (line " + std::to_string(parser.problem_mark.line + 1) + ")");
            break;
        }
        switch (event.type) {
            case YAML_SCALAR_EVENT: onScalar(event); break;
            case YAML_ALIAS_EVENT: onAlias(event); break;
            case YAML_SEQUENCE_START_EVENT: onStart(false, event.data.sequence_start.anchor); break;
            case YAML_MAPPING_START_EVENT: onStart(true, event.data.mapping_start.anchor); break;
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: onEnd(); break;
            // Ending at the first document leaves any later ones unread; an empty input has none
            // and ends with the stream.
            case YAML_DOCUMENT_END_EVENT:
            case YAML_STREAM_END_EVENT: documentDone = true; break;
            default: break;
        }
        // Frees the event's anchor and scalar buffers, so the handlers must have copied what they
        // keep by now.
        yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    stack_.clear();
    anchors_.clear();

    ClashOutcome out;
    // A profile without a top-level "proxies" key comes back with isClash false and no error, so
    // the caller can tell it from a broken Clash profile.
    out.isClash = rootIsMapping_ && proxiesSeen_;
    if (!out_.error.empty()) {
        out.isClash = true;  // refused as a whole: no other format is tried
        out.error = std::move(out_.error);
    } else if (out.isClash && proxiesNotList_) {
        out.error = "the Clash profile's \"proxies\" is not a list";
    } else if (out.isClash) {
        out = std::move(out_);
        // The move above overwrote isClash with the reader's own copy, which is not set during
        // reading.
        out.isClash = true;
    }
    return out;
}

}  // namespace

// A fresh reader for each call keeps anchors, limits and results of one profile out of the next.
ClashOutcome parseClashProfile(std::string_view input) { return Reader().read(input); }

}  // namespace core
