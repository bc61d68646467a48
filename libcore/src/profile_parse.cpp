/*
 * Turns profile text of unknown format into a core configuration, and reads and writes the files
 * around it. convertProfile bounds the size and hands over to convert, which tests for JSON, Clash
 * YAML and share links in that order and, failing these, decodes Base64 once and starts again. A
 * JSON configuration is kept as it is if checkCoreConfig accepts it; outbounds from the other
 * formats get unique tags and three fixed outbounds added. Failures come back as text, with a
 * second wording for the log where the first may repeat profile content.
 */
#include "profile_parse.h"

#include "base64.h"
#include "clash_yaml.h"
#include "json_limits.h"
#include "router.h"
#include "share_links.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace core {

namespace {

// A new type that works without a server must also join the serverless test in checkCoreConfig, or
// it is refused for having no "server".
const char* const kKnownTypes[] = {"direct", "block", "dns", "socks", "http", "shadowsocks", "vmess",
                                   "trojan", "naive", "wireguard", "hysteria", "tor", "ssh", "shadowtls",
                                   "shadowsocksr", "vless", "tuic", "hysteria2", "selector", "urltest"};

// Tags the running core gives its own two groups.
const char* const kReservedTags[] = {"select", "auto"};

bool isKnownType(const std::string& type) {
    for (const char* t : kKnownTypes) {
        if (type == t) return true;
    }
    return false;
}

// `logReason`: what box.log may say, when `reason` repeats a value of the profile.
ProfileOutcome failure(std::string reason, std::string logReason = {}) {
    ProfileOutcome out;
    // Must run before reason is moved from on the next line, since it copies reason when the
    // caller gave no separate log text.
    out.logReason = logReason.empty() ? reason : std::move(logReason);
    out.error = std::move(reason);
    return out;
}

// Unique, non-empty tags: a repeated tag gets " §2", " §3", ...; the core's own group
// tags and the fixed outbounds are kept free. Each name's next suffix is kept, so a
// subscription of one name repeated many times is renamed in linear time.
void makeTagsUnique(std::vector<ojson>& outbounds) {
    std::unordered_set<std::string> used(std::begin(kReservedTags), std::end(kReservedTags));
    used.insert({"direct", "block", "dns-out"});
    std::unordered_map<std::string, int> nextSuffix;
    for (auto& o : outbounds) {
        // Cleaned before the comparison, because two different raw tags can become equal once
        // invalid bytes are replaced. Each outbound must already hold a string "tag" and "type";
        // get throws otherwise.
        std::string tag = sanitizeUtf8(o["tag"].get<std::string>());
        if (tag.empty()) tag = o["type"].get<std::string>();
        std::string candidate = tag;
        if (used.count(candidate)) {
            // Three outbounds tagged "A" become "A", "A §2" and "A §3": the second starts at 2 and
            // leaves 3 behind for the third. If an earlier outbound was itself called "A §2", the
            // loop steps on to the next free number.
            int& n = nextSuffix.try_emplace(tag, 2).first->second;
            // Suffixes below n are all taken: either given to this name earlier or found taken.
            do candidate = tag + " §" + std::to_string(n++);
            while (used.count(candidate));
        }
        used.insert(candidate);
        o["tag"] = std::move(candidate);
    }
}

ojson configFromOutbounds(std::vector<ojson> outbounds) {
    // Renaming comes before the fixed outbounds are appended, so a proxy called "direct" becomes
    // "direct §2" and the fixed one keeps its name.
    makeTagsUnique(outbounds);
    ojson list = ojson::array();
    for (auto& o : outbounds) list.push_back(std::move(o));
    list.push_back({{"tag", "direct"}, {"type", "direct"}});
    list.push_back({{"tag", "block"}, {"type", "block"}});
    list.push_back({{"tag", "dns-out"}, {"type", "dns"}});
    ojson config;
    config["outbounds"] = std::move(list);
    return config;
}

ProfileOutcome fromCoreConfig(std::string_view content) {
    ParsedJson parsed = parseJson(content, kConfigJsonBounds);
    if (!parsed.ok()) return failure("the configuration " + parsed.problem);
    ojson& config = parsed.value;
    if (!config.is_object()) return failure("the configuration is not a JSON object");
    // The reason may quote a tag from the profile, so the log gets a fixed sentence instead.
    if (std::string problem = checkCoreConfig(config); !problem.empty())
        return failure(problem, "the configuration is not a valid core configuration");
    ProfileOutcome out;
    out.ok = true;
    out.format = "config";
    out.config = std::move(config);
    return out;
}

ProfileOutcome fromOutbounds(std::vector<ojson> outbounds, size_t refused, const std::string& firstError,
                             const char* format, const char* what) {
    // Refused entries fail the profile only when nothing usable is left; otherwise they are just
    // counted in the outcome. The first error may repeat an entry, so the log wording carries the
    // count alone.
    if (outbounds.empty()) {
        if (refused > 0)
            return failure(std::string("no usable ") + what + ": " + firstError,
                           std::string("no usable ") + what + ": all " + std::to_string(refused) + " refused");
        return failure(std::string("no ") + what + " found");
    }
    ProfileOutcome out;
    out.ok = true;
    out.format = format;
    out.refused = refused;
    out.config = configFromOutbounds(std::move(outbounds));
    return out;
}

bool hasLinkLine(std::string_view text) {
    LineReader lines(text);
    for (std::string_view raw; lines.next(raw);) {
        auto line = trim(raw);
        if (line.empty() || startsWith(line, "#") || startsWith(line, "//")) continue;
        if (looksLikeShareLink(line)) return true;
    }
    return false;
}

bool looksLikeYamlProxies(std::string_view text) {
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        // The line is not trimmed: only a key at column zero counts, not an indented "proxies:"
        // nested under something else.
        if (startsWith(line, "proxies:")) return true;
    }
    return false;
}

ProfileOutcome convert(std::string_view content, int base64Depth) {
    // The UTF-8 byte order mark has to go first, because the JSON test below looks at the very
    // first character.
    if (content.size() >= 3 && static_cast<unsigned char>(content[0]) == 0xEF &&
        static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF)
        content.remove_prefix(3);
    std::string_view body = trim(content);
    if (body.empty()) return failure("the profile is empty");

    // A leading brace settles the format: if the JSON is then refused, its error is the answer and
    // no other format is tried.
    if (body.front() == '{') return fromCoreConfig(body);

    if (looksLikeYamlProxies(body)) {
        ClashOutcome clash = parseClashProfile(body);
        if (!clash.error.empty()) return failure(clash.error);
        // Text with a "proxies:" line that the parser does not take for a Clash profile falls
        // through to the link and Base64 tests.
        if (clash.isClash) return fromOutbounds(std::move(clash.outbounds), clash.refused, clash.firstError, "clash", "proxies");
    }

    if (hasLinkLine(body)) {
        LinkListOutcome links = parseShareLinkList(body);
        if (!links.error.empty()) return failure(links.error);
        return fromOutbounds(std::move(links.outbounds), links.refused, links.firstError, "links", "share links");
    }

    // The inner call passes depth 1, so Base64 within Base64 is not unpacked and the recursion
    // ends after one step. An inner failure is returned as it stands; an inner success of "links"
    // is reported as "base64+links".
    if (base64Depth == 0) {
        if (auto decoded = decodeBase64(body)) {
            ProfileOutcome inner = convert(*decoded, 1);
            if (inner.ok) inner.format = "base64+" + inner.format;
            return inner;
        }
    }
    return failure("the profile is neither a configuration, a Clash profile, share links nor Base64 of them");
}

}  // namespace

// Works in two passes: the first checks each outbound and collects the tags, the second checks
// groups against the full set, so a group may name a member that stands after it. Outbounds are
// counted from 1 in the messages.
std::string checkCoreConfig(const ojson& config) {
    auto it = config.find("outbounds");
    if (it == config.end() || !it->is_array()) return "the configuration has no \"outbounds\" list";
    if (it->empty()) return "the configuration has no outbounds";
    std::set<std::string> tags;
    size_t index = 0;
    for (const auto& o : *it) {
        ++index;
        std::string where = "outbound " + std::to_string(index);
        if (!o.is_object()) return where + " is not an object";
        auto type = o.find("type");
        auto tag = o.find("tag");
        if (type == o.end() || !type->is_string()) return where + " has no \"type\"";
        if (tag == o.end() || !tag->is_string() || tag->get<std::string>().empty()) return where + " has no \"tag\"";
        if (!isKnownType(type->get<std::string>())) return where + " has an unknown type";
        std::string t = tag->get<std::string>();
        if (!isValidUtf8(t)) return where + " has a tag that is not UTF-8";
        // Router::load adds groups with these tags itself and finds outbounds by tag, so a second
        // "select" would take over the first one's index entry.
        for (const char* reserved : kReservedTags) {
            if (t == reserved) return where + ": the tag \"" + t + "\" is reserved for the core's own group";
        }
        if (!tags.insert(t).second) return where + ": the tag \"" + t + "\" is used twice";
        std::string kind = type->get<std::string>();
        // These kinds need no address of their own; wireguard is exempt only when it lists
        // "peers".
        bool serverless = kind == "direct" || kind == "block" || kind == "dns" || kind == "selector" ||
                          kind == "urltest" || kind == "tor" || (kind == "wireguard" && o.contains("peers"));
        if (!serverless) {
            auto port = o.find("server_port");
            // The find has to come first: operator[] on a const JSON object requires the key to
            // exist.
            if (o.find("server") == o.end() || !o["server"].is_string()) return where + " has no \"server\"";
            // Compared as int64_t so that 65536 or a negative number is seen as such and not cut
            // to a smaller type. An unsigned value too large for int64_t turns negative in the
            // conversion and is refused too.
            if (port == o.end() || !port->is_number_integer() || port->get<int64_t>() < 1 || port->get<int64_t>() > 65535)
                return where + " has no valid \"server_port\"";
        }
    }
    for (const auto& o : *it) {
        std::string kind = o["type"].get<std::string>();
        if (kind != "selector" && kind != "urltest") continue;
        std::string where = "group \"" + o["tag"].get<std::string>() + "\"";
        auto members = o.find("outbounds");
        if (members == o.end() || !members->is_array() || members->empty()) return where + " has no members";
        for (const auto& m : *members) {
            if (!m.is_string() || !tags.count(m.get<std::string>())) return where + " names an unknown member";
            // Catches only a group that lists itself; a loop through other groups is found by
            // checkGroupNesting.
            if (m.get<std::string>() == o["tag"].get<std::string>()) return where + " contains itself";
        }
        if (auto def = o.find("default"); def != o.end()) {
            // Here the default need only exist. checkGroupNesting goes further for selectors and
            // wants it among the group's own members.
            if (!def->is_string() || !tags.count(def->get<std::string>())) return where + " has an unknown default";
        }
    }
    return checkGroupNesting(*it);
}

ProfileOutcome convertProfile(std::string_view content) {
    if (content.size() > kMaxProfileBytes) return failure("the profile is larger than 16 MiB");
    return convert(content, 0);
}

std::string configText(const ojson& config) {
    // The replace handler matters: with the library's strict default, dump throws on a string that
    // is not valid UTF-8.
    return config.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string writeFileAtomically(const std::string& path, const std::string& data) {
    if (path.empty()) return "the configuration path is empty";
    // The temporary file sits beside the target, so the rename stays on one file system and swaps
    // the content in a single step. mkstemp writes the chosen name back, hence the mutable,
    // null-terminated copy below.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return std::string("cannot write the configuration: ") + std::strerror(errno);
    // Takes errno as an argument, so the value is saved before close and unlink can overwrite it.
    auto fail = [&](int err) {
        close(fd);
        unlink(name.data());
        return std::string("cannot write the configuration: ") + std::strerror(err);
    };
    if (fchmod(fd, 0600) != 0) return fail(errno);
    size_t written = 0;
    while (written < data.size()) {
        // write may take only part of the data; the loop goes on from the first byte not yet
        // written.
        ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (fsync(fd) != 0) return fail(errno);
    // Does not go through fail, which would close the descriptor a second time.
    if (close(fd) != 0) {
        int err = errno;
        unlink(name.data());
        return std::string("cannot write the configuration: ") + std::strerror(err);
    }
    if (rename(name.data(), path.c_str()) != 0) {
        int err = errno;
        unlink(name.data());
        return std::string("cannot write the configuration: ") + std::strerror(err);
    }
    return {};
}

std::string readProfileFile(const std::string& path, std::string& out, const std::string& what) {
    // Opening a FIFO waits for a writer and opening a device may act on it: the type is
    // checked first, and the open does not wait in case the path changed in between.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "cannot read " + what + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "cannot read " + what + ": not a regular file";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return "cannot read " + what + ": " + std::strerror(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "cannot read " + what + ": not a regular file";
    }
    out.clear();
    char buffer[65536];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            return "cannot read " + what + ": " + std::strerror(err);
        }
        if (n == 0) break;
        // Tested before appending, so out never grows past the limit, even if the file grows while
        // it is read. A file of exactly 16 MiB passes.
        if (out.size() + static_cast<size_t>(n) > kMaxProfileBytes) {
            close(fd);
            out.clear();
            return what + " is larger than 16 MiB";
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return {};
}

}  // namespace core
