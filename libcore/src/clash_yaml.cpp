#include "clash_yaml.h"

#include "text.h"

#include <yaml-cpp/yaml.h>

namespace core {

namespace {

// Scalar text of a mapping member, or "" when absent or not a scalar.
std::string text(const YAML::Node& map, const char* key) {
    YAML::Node n = map[key];
    if (!n || !n.IsScalar()) return {};
    return n.Scalar();
}

bool flag(const YAML::Node& map, const char* key) {
    std::string v = toLower(text(map, key));
    return v == "true" || v == "1" || v == "yes";
}

std::vector<std::string> textList(const YAML::Node& map, const char* key) {
    std::vector<std::string> out;
    YAML::Node n = map[key];
    if (!n) return out;
    if (n.IsScalar()) {
        for (auto part : split(n.Scalar(), ',')) {
            if (auto t = trim(part); !t.empty()) out.emplace_back(t);
        }
    } else if (n.IsSequence()) {
        for (const auto& item : n) {
            if (item.IsScalar() && !item.Scalar().empty()) out.push_back(item.Scalar());
        }
    }
    return out;
}

YAML::Node child(const YAML::Node& map, const char* key) {
    YAML::Node n = map[key];
    return n && n.IsMap() ? n : YAML::Node();
}

void addTls(ojson& o, const YAML::Node& p, bool on, const char* sniKey) {
    if (!on) return;
    ojson tls{{"enabled", true}};
    std::string sni = text(p, sniKey);
    if (!sni.empty()) tls["server_name"] = sni;
    if (flag(p, "skip-cert-verify")) tls["insecure"] = true;
    if (auto alpn = textList(p, "alpn"); !alpn.empty()) tls["alpn"] = alpn;
    if (std::string fp = text(p, "client-fingerprint"); !fp.empty()) tls["utls"] = {{"enabled", true}, {"fingerprint", fp}};
    if (YAML::Node reality = child(p, "reality-opts"); reality) {
        ojson r{{"enabled", true}, {"public_key", text(reality, "public-key")}};
        if (std::string sid = text(reality, "short-id"); !sid.empty()) r["short_id"] = sid;
        tls["reality"] = r;
    }
    o["tls"] = tls;
}

void addTransport(ojson& o, const YAML::Node& p) {
    std::string network = toLower(text(p, "network"));
    if (network == "ws") {
        ojson t{{"type", "ws"}};
        YAML::Node ws = child(p, "ws-opts");
        if (ws) {
            if (std::string path = text(ws, "path"); !path.empty()) t["path"] = path;
            if (YAML::Node headers = child(ws, "headers"); headers) {
                if (std::string host = text(headers, "Host"); !host.empty()) t["headers"] = {{"Host", host}};
            }
        }
        o["transport"] = t;
    } else if (network == "grpc") {
        YAML::Node grpc = child(p, "grpc-opts");
        o["transport"] = {{"type", "grpc"}, {"service_name", grpc ? text(grpc, "grpc-service-name") : std::string()}};
    } else if (network == "h2" || network == "http") {
        ojson t{{"type", "http"}};
        YAML::Node opts = child(p, network == "h2" ? "h2-opts" : "http-opts");
        if (opts) {
            if (auto hosts = textList(opts, "host"); !hosts.empty()) t["host"] = hosts;
            if (YAML::Node path = opts["path"]; path && path.IsScalar()) t["path"] = path.Scalar();
            else if (path && path.IsSequence() && path.size() > 0 && path[0].IsScalar()) t["path"] = path[0].Scalar();
        }
        o["transport"] = t;
    }
}

int mbps(const std::string& value, int fallback) {
    std::string digits = value.substr(0, value.find_first_not_of("0123456789"));
    auto v = parseInt(digits, 1, 1000000);
    return v ? static_cast<int>(*v) : fallback;
}

struct Converted {
    bool ok = false;
    ojson outbound;
    std::string error;
};

Converted convert(const YAML::Node& p, size_t index) {
    Converted c;
    std::string where = "proxy " + std::to_string(index + 1);
    if (!p.IsMap()) {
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
            if (YAML::Node opts = child(p, "plugin-opts"); opts) {
                std::string joined;
                for (const auto& kv : opts) {
                    if (!kv.first.IsScalar() || !kv.second.IsScalar()) continue;
                    std::string key = kv.first.Scalar();
                    if (key == "mode") key = "obfs";
                    if (key == "host") key = "obfs-host";
                    if (!joined.empty()) joined += ';';
                    joined += key + "=" + kv.second.Scalar();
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
        addTls(o, p, true, "sni");
        addTransport(o, p);
    } else if (type == "socks5" || type == "http") {
        set(type == "socks5" ? "socks" : "http");
        if (type == "socks5") o["version"] = "5";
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
        c.error = where + ": the type \"" + sanitizeUtf8(type.substr(0, 32)) + "\" is not supported";
        return c;
    }
    c.ok = true;
    c.outbound = std::move(o);
    return c;
}

}  // namespace

ClashOutcome parseClashProfile(std::string_view input) {
    ClashOutcome out;
    YAML::Node root;
    try {
        root = YAML::Load(std::string(input));
    } catch (const YAML::Exception& e) {
        out.error = "the YAML is not readable (line " + std::to_string(e.mark.line + 1) + ")";
        return out;
    } catch (const std::exception&) {
        out.error = "the YAML is not readable";
        return out;
    }
    try {
        if (!root.IsMap()) return out;
        YAML::Node proxies = root["proxies"];
        if (!proxies) return out;
        out.isClash = true;
        if (!proxies.IsSequence()) {
            out.error = "\"proxies\" is not a list";
            return out;
        }
        size_t i = 0;
        for (const YAML::Node& proxy : proxies) {
            Converted c = convert(proxy, i++);
            if (c.ok) {
                out.outbounds.push_back(std::move(c.outbound));
            } else {
                if (out.refused == 0) out.firstError = c.error;
                ++out.refused;
            }
        }
    } catch (const std::exception&) {
        out.error = "the YAML has an unexpected shape";
    }
    return out;
}

}  // namespace core
