/*
 * Turns one share link, or a text holding many, into JSON outbounds. parseShareLink trims and
 * splits the link, and readLink picks a reader by scheme. The reader checks the values it
 * requires, starts the object with base and adds the protocol's fields, with TLS and transport
 * blocks where they apply. A refusal comes back as an outcome with a reason, and a finished
 * outbound must still pass textsAreUtf8. parseShareLinkList does this line by line under one
 * budget, so a bad link costs only its own line, while an exceeded budget ends the run. No state
 * is kept between calls.
 */
#include "share_links.h"

#include "base64.h"
#include "entry_budget.h"
#include "json_limits.h"
#include "text.h"

namespace core {

namespace {

// Only looksLikeShareLink reads this list; readLink has its own chain of comparisons. Change both
// together: a scheme missing here is not recognised although parseShareLink reads it, and one
// missing there is recognised and then refused.
const char* const kSchemes[] = {"ss", "vmess", "vless", "trojan", "tuic", "hysteria", "hy", "hysteria2", "hy2",
                                "socks", "socks5", "http", "https", "wireguard", "wg", "ssh"};

// The outbound stays null in a refusal, so callers must test ok before they read any field of it.
LinkOutcome refuse(std::string reason) {
    LinkOutcome out;
    out.error = std::move(reason);
    return out;
}

LinkOutcome accept(ojson outbound) {
    LinkOutcome out;
    out.ok = true;
    out.outbound = std::move(outbound);
    return out;
}

// Case is ignored, so "TRUE" and "Yes" count as on. Any other text, the empty one included, counts
// as off.
bool truthy(const std::string& v) {
    std::string l = toLower(v);
    return l == "1" || l == "true" || l == "yes";
}

// Blank pieces are dropped and the rest trimmed: "h2, ,http/1.1" gives "h2" and "http/1.1".
// Callers can therefore test for an empty result to decide whether to write the field at all.
std::vector<std::string> commaList(std::string_view v) {
    std::vector<std::string> out;
    for (auto part : split(v, ',')) {
        auto t = trim(part);
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

// Decoding comes before trimming so that encoded spaces go too: "%20Home%20" becomes "Home". A
// link without a name gives an empty text, which base replaces.
std::string decodedTag(const LinkParts& p) {
    if (!p.hasFragment) return {};
    return std::string(trim(percentDecode(p.fragment)));
}

// Every reader starts its outbound here, once the server and port have been checked. With no name
// the tag is built from the endpoint, for example "example.com:443". The object keeps insertion
// order, so these four fields come first in the written JSON.
ojson base(const std::string& type, const std::string& tag, const std::string& server, int port) {
    ojson o;
    o["tag"] = tag.empty() ? server + ":" + std::to_string(port) : tag;
    o["type"] = type;
    o["server"] = server;
    o["server_port"] = port;
    return o;
}

// The TLS block of v2ray-style links (security=tls|reality|none).
void addTls(ojson& o, const LinkParts& p, bool defaultOn) {
    std::string security = toLower(p.param("security"));
    // With defaultOn, as for trojan, a link that says nothing about security gets TLS and only
    // "none" turns it off. Without it, as for vless, TLS needs one of the three named modes, and
    // any other value leaves the outbound without a "tls" block.
    bool on = defaultOn ? (security != "none") : (security == "tls" || security == "reality" || security == "xtls");
    if (!on) return;
    ojson tls;
    tls["enabled"] = true;
    std::string sni = p.param("sni");
    // Links spell the server name either way; "sni" wins when both are given.
    if (sni.empty()) sni = p.param("peer");
    if (!sni.empty()) tls["server_name"] = sni;
    if (truthy(p.param("allowInsecure")) || truthy(p.param("insecure")) || truthy(p.param("allow_insecure")))
        tls["insecure"] = true;
    if (auto alpn = commaList(p.param("alpn")); !alpn.empty()) tls["alpn"] = alpn;
    if (std::string fp = p.param("fp"); !fp.empty()) tls["utls"] = {{"enabled", true}, {"fingerprint", fp}};
    // Reality is an addition to the TLS block, not a replacement: the name, ALPN and fingerprint
    // set above stay beside it.
    if (security == "reality") {
        ojson reality;
        reality["enabled"] = true;
        reality["public_key"] = p.param("pbk");
        if (std::string sid = p.param("sid"); !sid.empty()) reality["short_id"] = sid;
        tls["reality"] = reality;
    }
    o["tls"] = tls;
}

// The transport block of v2ray-style links (type=ws|grpc|http|h2|httpupgrade).
void addTransport(ojson& o, const std::string& network, const std::string& host, const std::string& path,
                  const std::string& serviceName) {
    // A network that matches no branch, such as "tcp" or an empty one, adds no "transport" key,
    // and the outbound then runs without a transport layer.
    std::string net = toLower(network);
    if (net == "ws" || net == "websocket") {
        ojson t{{"type", "ws"}};
        if (!path.empty()) t["path"] = path;
        // The same host value takes a different shape in each transport: a Host header here, a
        // list for http and h2, and a plain string for httpupgrade.
        if (!host.empty()) t["headers"] = {{"Host", host}};
        o["transport"] = t;
    } else if (net == "grpc") {
        o["transport"] = {{"type", "grpc"}, {"service_name", serviceName}};
    } else if (net == "http" || net == "h2") {
        ojson t{{"type", "http"}};
        if (!host.empty()) t["host"] = commaList(host);
        if (!path.empty()) t["path"] = path;
        o["transport"] = t;
    } else if (net == "httpupgrade") {
        ojson t{{"type", "httpupgrade"}};
        if (!host.empty()) t["host"] = host;
        if (!path.empty()) t["path"] = path;
        o["transport"] = t;
    }
}

struct Endpoint {
    std::string host;
    int port = 0;
};

// Gives nothing when the host is empty or the port cannot be parsed, so readers need a single
// check before they use either value.
std::optional<Endpoint> endpointOf(const LinkParts& p) {
    if (p.host.empty()) return std::nullopt;
    auto port = parsePort(p.port);
    if (!port) return std::nullopt;
    return Endpoint{p.host, *port};
}

// "user:password" split at the first colon, both percent-decoded.
std::pair<std::string, std::string> userPassword(std::string_view userinfo) {
    // The split comes before the decoding, so an encoded colon stays inside its part: "a%3Ab:c"
    // gives "a:b" and "c". Later plain colons belong to the password: "u:p:q" gives "u" and "p:q".
    // Without a colon the whole text is the user and the password is empty.
    size_t colon = userinfo.find(':');
    if (colon == std::string_view::npos) return {percentDecode(userinfo), {}};
    return {percentDecode(userinfo.substr(0, colon)), percentDecode(userinfo.substr(colon + 1))};
}

// Both forms end with the same three values, method, password and endpoint, and share the checks
// and the output below. The presence of userinfo in the split link decides which form is read.
LinkOutcome shadowsocks(std::string_view link, const LinkParts& p) {
    std::string method, password;
    std::optional<Endpoint> ep;
    if (p.hasUserinfo) {
        std::string userinfo = percentDecode(p.userinfo);
        // A colon means that the method and password are written in plain text. Without one the
        // userinfo has to be their Base64 form, and a failed decoding refuses the link.
        if (userinfo.find(':') == std::string::npos) {
            auto decoded = decodeBase64(userinfo);
            if (!decoded) return refuse("shadowsocks link: the method and password are not readable");
            userinfo = *decoded;
        }
        auto [m, pw] = userPassword(userinfo);
        method = m;
        password = pw;
        ep = endpointOf(p);
    } else {
        // Legacy form: the whole authority is Base64 of "method:password@host:port".
        std::string_view body = link.substr(link.find("://") + 3);
        body = body.substr(0, body.find('#'));
        body = body.substr(0, body.find('?'));
        if (!body.empty() && body.back() == '/') body.remove_suffix(1);
        auto decoded = decodeBase64(body);
        if (!decoded) return refuse("shadowsocks link: the content is not readable");
        size_t at = decoded->rfind('@');
        if (at == std::string::npos) return refuse("shadowsocks link: the server is missing");
        auto [m, pw] = userPassword(std::string_view(*decoded).substr(0, at));
        method = m;
        password = pw;
        // Putting a scheme in front lets splitLink take host and port apart by the same rules as
        // in the other form. If it fails, ep stays empty and the check below refuses the link.
        auto inner = splitLink("ss://" + decoded->substr(at + 1));
        if (inner) ep = endpointOf(*inner);
    }
    if (!ep) return refuse("shadowsocks link: the server or port is not valid");
    if (method.empty() || password.empty()) return refuse("shadowsocks link: the method or password is missing");
    ojson o = base("shadowsocks", decodedTag(p), ep->host, ep->port);
    o["method"] = toLower(method);
    o["password"] = password;
    if (std::string plugin = p.param("plugin"); !plugin.empty()) {
        // Only the first semicolon separates the name from its options:
        // "obfs-local;obfs=http;obfs-host=a.com" gives the plugin "obfs-local" and the options
        // "obfs=http;obfs-host=a.com". Without a semicolon, substr(0, npos) keeps the whole text
        // and no options are written.
        size_t semi = plugin.find(';');
        o["plugin"] = plugin.substr(0, semi);
        if (semi != std::string::npos) o["plugin_opts"] = plugin.substr(semi + 1);
    }
    return accept(o);
}

// Lets a field be written as a string or an integer, so a port of "443" and one of 443 both give
// the text "443". A missing key and a value of any other type both read as empty, which callers
// treat as not given.
std::string jsonText(const ojson& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

// Declared ahead because vmess falls back to this reader for links in URL form.
LinkOutcome vless(const LinkParts& p, const std::string& type);

LinkOutcome vmess(std::string_view link, const LinkParts& p) {
    std::string_view body = link.substr(link.find("://") + 3);
    std::string_view payload = body.substr(0, body.find('#'));
    // The Base64 form is tried first, and only a failed decoding leads to the URL form. Content
    // that decodes but is not a JSON object is refused below without that second try.
    auto decoded = decodeBase64(payload);
    if (!decoded) {
        if (p.hasUserinfo) return vless(p, "vmess");  // the "uuid@host:port?..." form
        return refuse("vmess link: the content is not Base64");
    }
    const ojson j = parseJson(*decoded, kSmallJsonBounds).value;
    if (!j.is_object()) return refuse("vmess link: the content is not a JSON object");
    std::string host = jsonText(j, "add");
    auto port = parsePort(jsonText(j, "port"));
    std::string uuid = jsonText(j, "id");
    if (host.empty() || !port) return refuse("vmess link: the server or port is not valid");
    if (uuid.empty()) return refuse("vmess link: the user id is missing");
    // The name comes from the JSON here, not from the link's fragment as in the other readers.
    std::string tag = std::string(trim(jsonText(j, "ps")));
    ojson o = base("vmess", tag, host, *port);
    o["uuid"] = uuid;
    std::string security = jsonText(j, "scy");
    o["security"] = security.empty() ? "auto" : security;
    // A missing or unreadable value counts as 0, so it does not cause a refusal.
    o["alter_id"] = parseInt(jsonText(j, "aid"), 0, 65535).value_or(0);
    std::string tlsMode = toLower(jsonText(j, "tls"));
    if (tlsMode == "tls") {
        ojson tls{{"enabled", true}};
        std::string sni = jsonText(j, "sni");
        // With no separate server name, the host meant for the transport is used for TLS as well.
        if (sni.empty()) sni = jsonText(j, "host");
        if (!sni.empty()) tls["server_name"] = sni;
        if (auto alpn = commaList(jsonText(j, "alpn")); !alpn.empty()) tls["alpn"] = alpn;
        if (std::string fp = jsonText(j, "fp"); !fp.empty()) tls["utls"] = {{"enabled", true}, {"fingerprint", fp}};
        o["tls"] = tls;
    }
    std::string net = jsonText(j, "net");
    // The JSON form has one path field for every transport, so it is passed twice: as the path and
    // as the gRPC service name. addTransport uses whichever the network calls for.
    addTransport(o, net, jsonText(j, "host"), jsonText(j, "path"), jsonText(j, "path"));
    return accept(o);
}

// Serves two protocols: type goes into both the outbound and the refusal texts. Only "vless" gets
// a flow; the other caller passes "vmess", which gets a cipher, "auto" by default, and an alter id
// of 0.
LinkOutcome vless(const LinkParts& p, const std::string& type) {
    auto ep = endpointOf(p);
    if (!ep) return refuse(type + " link: the server or port is not valid");
    std::string uuid = percentDecode(p.userinfo);
    if (uuid.empty()) return refuse(type + " link: the user id is missing");
    ojson o = base(type, decodedTag(p), ep->host, ep->port);
    o["uuid"] = uuid;
    if (type == "vless") {
        if (std::string flow = p.param("flow"); !flow.empty()) o["flow"] = flow;
    } else {
        std::string enc = p.param("encryption");
        o["security"] = enc.empty() ? "auto" : enc;
        o["alter_id"] = 0;
    }
    addTls(o, p, false);
    std::string path = p.param("path");
    std::string service = p.param("serviceName");
    addTransport(o, p.param("type"), p.param("host"), path, service);
    return accept(o);
}

LinkOutcome trojan(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("trojan link: the server or port is not valid");
    std::string password = percentDecode(p.userinfo);
    if (password.empty()) return refuse("trojan link: the password is missing");
    ojson o = base("trojan", decodedTag(p), ep->host, ep->port);
    o["password"] = password;
    // TLS is on by default here, so a trojan link without a security parameter still gets a "tls"
    // block.
    addTls(o, p, true);
    addTransport(o, p.param("type"), p.param("host"), p.param("path"), p.param("serviceName"));
    return accept(o);
}

// The protocols that call this run over QUIC, which has TLS built in, so the block is always
// enabled and the security parameter is not consulted.
ojson quicTls(const LinkParts& p) {
    ojson tls{{"enabled", true}};
    std::string sni = p.param("sni");
    if (sni.empty()) sni = p.param("peer");
    if (!sni.empty()) tls["server_name"] = sni;
    if (truthy(p.param("insecure")) || truthy(p.param("allow_insecure")) || truthy(p.param("allowInsecure")))
        tls["insecure"] = true;
    if (auto alpn = commaList(p.param("alpn")); !alpn.empty()) tls["alpn"] = alpn;
    return tls;
}

LinkOutcome tuic(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("tuic link: the server or port is not valid");
    auto [uuid, password] = userPassword(p.userinfo);
    if (uuid.empty()) return refuse("tuic link: the user id is missing");
    ojson o = base("tuic", decodedTag(p), ep->host, ep->port);
    o["uuid"] = uuid;
    // Written even when it is empty; only the user id is required.
    o["password"] = password;
    if (std::string cc = p.param("congestion_control"); !cc.empty()) o["congestion_control"] = cc;
    if (std::string mode = p.param("udp_relay_mode"); !mode.empty()) o["udp_relay_mode"] = mode;
    o["tls"] = quicTls(p);
    return accept(o);
}

int mbps(const std::string& text) {
    // Cuts the text at the first character that is not a digit, so "100 Mbps" reads as 100. Text
    // without leading digits yields 0, which the caller takes as not given.
    auto digits = text.substr(0, text.find_first_not_of("0123456789"));
    return static_cast<int>(parseInt(digits, 0, 1000000).value_or(0));
}

LinkOutcome hysteria(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("hysteria link: the server or port is not valid");
    ojson o = base("hysteria", decodedTag(p), ep->host, ep->port);
    int up = mbps(p.param("upmbps"));
    int down = mbps(p.param("downmbps"));
    // Both rates are always written: a missing, unreadable or zero value becomes 10 up and 50
    // down.
    o["up_mbps"] = up > 0 ? up : 10;
    o["down_mbps"] = down > 0 ? down : 50;
    if (std::string auth = p.param("auth"); !auth.empty()) o["auth_str"] = auth;
    if (std::string obfs = p.param("obfsParam"); !obfs.empty()) o["obfs"] = obfs;
    o["tls"] = quicTls(p);
    return accept(o);
}

LinkOutcome hysteria2(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) {
        // Port hopping ("443,1000-2000") is out of reach here; the first port stands in.
        LinkParts first = p;
        // For "1000-2000" this leaves "1000". A port without a comma or dash is unchanged and
        // fails again, which leads to the refusal below.
        first.port = p.port.substr(0, p.port.find_first_of(",-"));
        ep = endpointOf(first);
        if (!ep) return refuse("hysteria2 link: the server or port is not valid");
    }
    ojson o = base("hysteria2", decodedTag(p), ep->host, ep->port);
    std::string password = percentDecode(p.userinfo);
    // The password is optional here, unlike in the trojan reader, so a link without userinfo is
    // accepted.
    if (!password.empty()) o["password"] = password;
    if (std::string obfs = p.param("obfs"); !obfs.empty() && obfs != "none")
        o["obfs"] = {{"type", obfs}, {"password", p.param("obfs-password")}};
    o["tls"] = quicTls(p);
    return accept(o);
}

LinkOutcome socks(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("socks link: the server or port is not valid");
    ojson o = base("socks", decodedTag(p), ep->host, ep->port);
    o["version"] = "5";
    if (p.hasUserinfo && !p.userinfo.empty()) {
        std::string userinfo = percentDecode(p.userinfo);
        if (userinfo.find(':') == std::string::npos) {
            // A plain user name can happen to be valid Base64, so the decoded text is used only if
            // it holds a colon. "user" decodes to three bytes with no colon among them and so
            // stays a user name with an empty password.
            if (auto decoded = decodeBase64(userinfo); decoded && decoded->find(':') != std::string::npos)
                userinfo = *decoded;
        }
        auto [user, password] = userPassword(userinfo);
        o["username"] = user;
        o["password"] = password;
    }
    return accept(o);
}

LinkOutcome http(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("http link: the server or port is not valid");
    ojson o = base("http", decodedTag(p), ep->host, ep->port);
    if (p.hasUserinfo && !p.userinfo.empty()) {
        auto [user, password] = userPassword(p.userinfo);
        o["username"] = user;
        o["password"] = password;
    }
    // The scheme alone decides on TLS: "https" means a proxy reached over TLS, and "http" gets no
    // "tls" block.
    if (p.scheme == "https") {
        ojson tls{{"enabled", true}};
        if (std::string sni = p.param("sni"); !sni.empty()) tls["server_name"] = sni;
        o["tls"] = tls;
    }
    return accept(o);
}

LinkOutcome wireguard(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("wireguard link: the server or port is not valid");
    std::string privateKey = percentDecode(p.userinfo);
    std::string publicKey = p.param("publickey");
    // Three spellings of the parameter are tried in turn, and the first that is not empty wins.
    if (publicKey.empty()) publicKey = p.param("public_key");
    if (publicKey.empty()) publicKey = p.param("publicKey");
    if (privateKey.empty() || publicKey.empty()) return refuse("wireguard link: a key is missing");
    ojson o = base("wireguard", decodedTag(p), ep->host, ep->port);
    o["private_key"] = privateKey;
    o["peer_public_key"] = publicKey;
    std::string address = p.param("address");
    if (address.empty()) address = p.param("ip");
    auto addresses = commaList(address);
    // The field is always written: a link that names no address gets this single default.
    o["local_address"] = addresses.empty() ? std::vector<std::string>{"172.16.0.2/32"} : addresses;
    if (auto mtu = parseInt(p.param("mtu"), 576, 65535)) o["mtu"] = *mtu;
    if (std::string psk = p.param("presharedkey"); !psk.empty()) o["pre_shared_key"] = psk;
    // All three numbers must be valid bytes or the field is left out: "1,2,3" is kept, while "1,2"
    // and "1,2,300" are ignored without refusing the link.
    if (auto reserved = commaList(p.param("reserved")); reserved.size() == 3) {
        std::vector<int> bytes;
        for (auto& r : reserved) {
            if (auto v = parseInt(r, 0, 255)) bytes.push_back(static_cast<int>(*v));
        }
        if (bytes.size() == 3) o["reserved"] = bytes;
    }
    return accept(o);
}

LinkOutcome ssh(const LinkParts& p) {
    auto ep = endpointOf(p);
    if (!ep) return refuse("ssh link: the server or port is not valid");
    auto [user, password] = userPassword(p.userinfo);
    // The user is required but the password is not, as a link may carry a private key instead.
    if (user.empty()) return refuse("ssh link: the user is missing");
    ojson o = base("ssh", decodedTag(p), ep->host, ep->port);
    o["user"] = user;
    if (!password.empty()) o["password"] = password;
    if (std::string pk = p.param("pk"); !pk.empty()) o["private_key"] = pk;
    if (auto hk = commaList(p.param("hk")); !hk.empty()) o["host_key"] = hk;
    return accept(o);
}

// Every text of the outbound but its name is stored as the link gives it: one that is not
// UTF-8 (a credential percent-encoded from other bytes) would be altered on writing.
bool textsAreUtf8(const ojson& outbound) {
    // A stack of pointers replaces recursion. They point into the outbound, which must not change
    // during the walk. Only the top-level "tag" is skipped; nested objects and arrays are searched
    // to the end, and numbers and booleans pass.
    std::vector<const ojson*> pending;
    for (auto it = outbound.begin(); it != outbound.end(); ++it) {
        if (it.key() != "tag") pending.push_back(&it.value());
    }
    while (!pending.empty()) {
        const ojson* value = pending.back();
        pending.pop_back();
        if (value->is_string() && !isValidUtf8(value->get_ref<const std::string&>())) return false;
        if (value->is_structured()) {
            for (const auto& child : *value) pending.push_back(&child);
        }
    }
    return true;
}

LinkOutcome readLink(std::string_view link, const LinkParts& parts) {
    const std::string& s = parts.scheme;
    if (s == "ss") return shadowsocks(link, parts);
    if (s == "vmess") return vmess(link, parts);
    if (s == "vless") return vless(parts, "vless");
    if (s == "trojan") return trojan(parts);
    if (s == "tuic") return tuic(parts);
    if (s == "hysteria" || s == "hy") return hysteria(parts);
    if (s == "hysteria2" || s == "hy2") return hysteria2(parts);
    if (s == "socks" || s == "socks5") return socks(parts);
    if (s == "http" || s == "https") return http(parts);
    if (s == "wireguard" || s == "wg") return wireguard(parts);
    if (s == "ssh") return ssh(parts);
    // The scheme is text from the input and may hold invalid bytes, so it is cleaned before it
    // enters the error message.
    return refuse("links of the scheme \"" + sanitizeUtf8(s) + "\" are not supported");
}

}  // namespace

// Looks at the scheme alone, so a true result does not promise that parseShareLink will accept the
// line.
bool looksLikeShareLink(std::string_view line) {
    line = trim(line);
    size_t sep = line.find("://");
    if (sep == std::string_view::npos) return false;
    std::string scheme = toLower(line.substr(0, sep));
    for (const char* s : kSchemes) {
        if (scheme == s) return true;
    }
    return false;
}

LinkOutcome parseShareLink(std::string_view link) {
    link = trim(link);
    // The size is measured after trimming and before any splitting or decoding, so an oversized
    // line costs little. Exactly 65536 bytes still pass.
    if (link.size() > kMaxLinkBytes) return refuse("the line is longer than 64 KiB");
    auto parts = splitLink(link);
    if (!parts) return refuse("the line is not a link");
    LinkOutcome out = readLink(link, *parts);
    // Runs only on success, because a refused outcome has no outbound. The "type" read for the
    // message is there because base wrote it.
    if (out.ok && !textsAreUtf8(out.outbound))
        return refuse(out.outbound["type"].get<std::string>() + " link: a user, password or other value is not UTF-8");
    return out;
}

LinkListOutcome parseShareLinkList(std::string_view text) {
    LinkListOutcome out;
    EntryBudget budget("share links");
    LineReader lines(text);
    for (std::string_view raw; lines.next(raw);) {
        auto line = trim(raw);
        if (line.empty() || startsWith(line, "#") || startsWith(line, "//")) continue;
        if (line.find("://") == std::string_view::npos) continue;
        ++out.linkLines;
        // An exceeded limit ends the whole list, and outbounds read before it stay in the result,
        // so callers must check error first. When error is empty, linkLines equals the outbounds
        // plus the refused lines.
        if (out.error = budget.countEntry(); !out.error.empty()) break;
        auto link = parseShareLink(line);
        if (link.ok) {
            if (out.error = budget.countValues(link.outbound); !out.error.empty()) break;
            out.outbounds.push_back(std::move(link.outbound));
        } else {
            if (out.refused == 0) out.firstError = link.error;
            ++out.refused;
        }
    }
    return out;
}

}  // namespace core
