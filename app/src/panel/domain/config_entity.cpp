/*
 * Turns the decoded bootstrap text into typed lists of addresses and SOCKS servers, and the
 * servers into the JSON text of a core configuration. Text enters at ConfigEntity::fromText, which
 * hands each list element to the fromJson of its type; usableDomain then picks an address, while
 * fromSocks and toJsonText build the route. Parsing reports bad input by throwing FormatError,
 * whereas a bad port comes back as a failed Result.
 */
#include "panel/domain/config_entity.h"

#include "core/http_client/app_http_client.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_read.h"

#include <QUrl>

namespace {

// Names the place for a message, counted from zero: the second server is "socks_configs[1]".
std::string key(const char *list, qsizetype index) { return std::string(list) + "[" + std::to_string(index) + "]"; }

// Reads each element of a list member with `read`; a failure names the element.
template <class R, class Read>
std::optional<QList<R>> readEntries(const nlohmann::ordered_json &document, const char *member, Read read) {
    // A missing or null member gives nothing, while [] gives an empty list, so callers can tell
    // the two apart.
    const auto it = document.find(member);
    if (it == document.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw FormatError(std::string("\"") + member + "\" must be a list or null");
    QList<R> out;
    out.reserve(qsizetype(it->size()));
    for (const auto &element : *it) {
        // Each pass adds one entry or throws, so the size so far is the index of this element.
        const std::string where = key(member, out.size());
        try {
            out << read(nlohmann::json(element));
        } catch (const FormatError &e) {
            throw FormatError(where + ": " + e.what());
        }
    }
    return out;
}

// At most five digits reach toInt, so the number cannot exceed 99999 and cannot overflow. The
// digit test also stops "+80", which toInt would accept. "65536" passes both tests and fails the
// range; "01080" gives 1080.
std::optional<int> portNumber(const QString &text) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

QString withoutScheme(const QString &domain) {
    if (domain.startsWith(u"https://") || domain.startsWith(u"http://"))
        return domain.mid(domain.indexOf(u"//") + 2);
    return domain;
}

void putOptionalText(nlohmann::ordered_json &json, const char *name, const std::optional<QString> &value) {
    if (value)
        json[name] = value->toStdString();
}

}  // namespace

// Built once, on the first call, and shared by reading, writing and printing, so a member left out
// here is lost to all three.
const json_record::Table<DomainEntity> &DomainEntity::jsonTable() {
    using D = DomainEntity;
    static const json_record::Table<D> table{
        {"id", "id", &D::id},
        {"domain", "domain", &D::domain},
        {"status", "status", &D::status},
    };
    return table;
}

DomainEntity DomainEntity::fromJson(const nlohmann::json &json) {
    DomainEntity entity;
    json_record::read(entity, json, jsonTable(), "an entry");
    return entity;
}

const json_record::Table<SocksEntity> &SocksEntity::jsonTable() {
    using S = SocksEntity;
    constexpr unsigned secret = json_record::redacted | json_record::leftOutWhenAbsent;
    static const json_record::Table<S> table{
        {"id", "id", &S::id},
        {"domain", "domain", &S::domain},
        {"port", "port", &S::port},
        {"username", "username", &S::username, secret},
        {"password", "password", &S::password, secret},
        {"status", "status", &S::status},
    };
    return table;
}

SocksEntity SocksEntity::fromJson(const nlohmann::json &json) {
    SocksEntity entity;
    json_record::read(entity, json, jsonTable(), "an entry");
    return entity;
}

ConfigEntity ConfigEntity::fromText(const QString &text) {
    nlohmann::ordered_json document;
    try {
        const std::string utf8 = text.toStdString();
        document = parseBoundedOrderedJson(utf8, kDepthLimit);
    } catch (const nlohmann::ordered_json::parse_error &e) {
        // The parser's own text quotes the document: only the place is kept.
        throw FormatError("the bootstrap document is not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const FormatError &e) {
        throw FormatError(std::string("the bootstrap document is ") + e.what());
    }
    if (!document.is_object())
        throw FormatError("the bootstrap document is not a JSON object");

    ConfigEntity config;
    config.dynamicDomains = readEntries<DomainEntity>(document, "dynamic_domains", DomainEntity::fromJson);
    config.socksConfigs = readEntries<SocksEntity>(document, "socks_configs", SocksEntity::fromJson);
    if (const auto codes = document.find("code_configs"); codes != document.end() && !codes->is_null()) {
        if (!codes->is_object())
            throw FormatError("\"code_configs\" must be an object or null");
        // Taken over as it is: the kinds of its members are not checked until the settings are
        // loaded.
        config.codeConfigs = *codes;
    }
    return config;
}

std::optional<DomainEntity> ConfigEntity::usableDomain() const {
    if (!dynamicDomains)
        return std::nullopt;
    // Entries are tried in document order: given status 1 with https, status 0 with ftp and status
    // 0 with http, the third is chosen.
    for (const DomainEntity &entry : *dynamicDomains)
        if (entry.status == 0 && AppHttpClient::isFetchableScheme(QUrl(entry.domain)))
            return entry;
    return std::nullopt;
}

nlohmann::ordered_json OutboundConfig::toJson() const {
    nlohmann::ordered_json json{{"tag", tag.toStdString()}, {"type", type.toStdString()}};
    putOptionalText(json, "server", server);
    if (serverPort)
        json["server_port"] = *serverPort;
    putOptionalText(json, "username", username);
    putOptionalText(json, "password", password);
    return json;
}

// One bad port fails the whole conversion, and the first one found is reported; no partial route
// comes out.
Result<SocksConfigEntity, DomainFailure> SocksConfigEntity::fromSocks(const QList<SocksEntity> &servers) {
    SocksConfigEntity config;
    const auto builtIn = [](const char *tag, const char *type) {
        OutboundConfig outbound;
        outbound.tag = QString::fromLatin1(tag);
        outbound.type = QString::fromLatin1(type);
        return outbound;
    };
    config.outbounds = {builtIn("direct", "direct"), builtIn("block", "block"), builtIn("dns-out", "dns")};
    for (const SocksEntity &server : servers) {
        const std::optional<int> port = portNumber(server.port);
        if (!port)
            return failure(DomainFailure::unexpected(
                QStringLiteral("the port of SOCKS server [%1] is not a number from 1 to 65535").arg(server.id)));
        // Filled by position: server, username and password share one type, so swapping two of
        // them in OutboundConfig would mix up the values without a compile error.
        config.outbounds << OutboundConfig{server.id,          QStringLiteral("socks"), withoutScheme(server.domain), *port,
                                           server.username, server.password};
    }
    return config;
}

QString SocksConfigEntity::toJsonText() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const OutboundConfig &outbound : outbounds)
        list.push_back(outbound.toJson());
    // The empty sections state their kind, so "inbounds" comes out as [] and "log" as {};
    // ordered_json keeps the order written here.
    const nlohmann::ordered_json config{{"log", nlohmann::ordered_json::object()},
                                        {"dns", nlohmann::ordered_json::object()},
                                        {"inbounds", nlohmann::ordered_json::array()},
                                        {"outbounds", list},
                                        {"route", nlohmann::ordered_json::object()},
                                        {"experimental", nlohmann::ordered_json::object()}};
    return QString::fromStdString(config.dump());
}
