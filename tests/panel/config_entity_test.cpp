/*
 * Checks how the text of a bootstrap document is read into a ConfigEntity and how its SOCKS
 * servers become the JSON configuration. The tests follow the path of the data: fromText reads the
 * document or throws a FormatError, fromSocks turns the servers into outbounds or gives an error,
 * and toJsonText writes the result. Two helpers reduce these outcomes to plain strings, so a
 * refusal can be compared like a success. The tests share no state and can run in any order.
 */
#include "panel/domain/config_entity.h"

#include "core/utils/format_error.h"

#include <gtest/gtest.h>

namespace {
// The login defaults to u and p, so cases about hosts and ports can leave it out; std::nullopt
// makes a server without one. The status is fixed at 0.
SocksEntity server(QString id, QString domain, QString port, std::optional<QString> user = QStringLiteral("u"),
                   std::optional<QString> password = QStringLiteral("p")) {
    return SocksEntity{std::move(id), std::move(domain), std::move(port), std::move(user), std::move(password), 0};
}

// A refused list gives a null string, so the comparison with the expected text fails and no absent
// config is dereferenced.
QString configOf(const QList<SocksEntity> &servers) {
    const auto config = SocksConfigEntity::fromSocks(servers);
    return config ? config->toJsonText() : QString();
}

// The error a document text raises, or "" when it reads.
QString readError(const QByteArray &text) {
    try {
        ConfigEntity::fromText(QString::fromUtf8(text));
        return {};
    } catch (const FormatError &e) {
        return QString::fromUtf8(e.what());
    }
}
}  // namespace

TEST(ConfigEntity, EmergencyConfigurationIsExactCompactJson) {
    const ConfigEntity document = ConfigEntity::fromText(
        R"({"socks_configs":[{"id":"s1","domain":"https://127.0.0.1","port":"1080","username":"u","password":"p","status":0}]})");
    ASSERT_TRUE(document.socksConfigs);
    EXPECT_EQ(configOf(*document.socksConfigs),
              R"({"log":{},"dns":{},"inbounds":[],"outbounds":[{"tag":"direct","type":"direct"},{"tag":"block","type":"block"},)"
              R"({"tag":"dns-out","type":"dns"},{"tag":"s1","type":"socks","server":"127.0.0.1","server_port":1080,)"
              R"("username":"u","password":"p"}],"route":{},"experimental":{}})");
}

TEST(ConfigEntity, ServersKeepTheirHostAndNeedADecimalPort) {
    struct Case {
        QString domain, port, server;
        int serverPort;  // 0: the port is refused
    };
    // The port is digits alone from 1 to 65535: 65535 passes and 65536 does not, and a sign, a
    // space or a letter is refused, not skipped. A port inside the domain stays in the server
    // text, so the second case connects with 1, not 8443.
    const std::vector<Case> cases{
        {"https://h.example", "1080", "h.example", 1080},
        {"http://h.example:8443/path", "1", "h.example:8443/path", 1},
        {"h.example", "65535", "h.example", 65535},
        {"socks5://h.example", "1080", "socks5://h.example", 1080},  // only http(s) is dropped
        {"h", "10a8", "", 0},
        {"h", "0", "", 0},
        {"h", "65536", "", 0},
        {"h", "+80", "", 0},
        {"h", " 80", "", 0},
        {"h", "80 ", "", 0},
        {"h", "", "", 0},
        {"h", "-1", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.domain + " " + c.port).toStdString());
        const auto config = SocksConfigEntity::fromSocks({server("s", c.domain, c.port)});
        if (c.serverPort == 0) {
            ASSERT_FALSE(config);
            // The error has to name the refused server by its id, here s.
            EXPECT_TRUE(config.error().toString().contains("[s]"));
            continue;
        }
        ASSERT_TRUE(config);
        // The fixed outbounds come first, so the single server given is the last one.
        const OutboundConfig &socks = config->outbounds.last();
        EXPECT_EQ(socks.server, c.server);
        EXPECT_EQ(socks.serverPort, c.serverPort);
    }
}

TEST(ConfigEntity, OutboundsFollowTheDocument) {
    const QString bare = configOf({server("a", "h", "1", std::nullopt, std::nullopt)});
    // The searched text runs on to the closing brackets, which proves that no username or password
    // key follows the port when the login is absent.
    EXPECT_TRUE(bare.contains(R"({"tag":"a","type":"socks","server":"h","server_port":1}])")) << bare.toStdString();

    const auto two = SocksConfigEntity::fromSocks({server("first", "h1", "1"), server("second", "h2", "2")});
    ASSERT_TRUE(two);
    QStringList tags;
    for (const auto &o : two->outbounds)
        tags << o.tag;
    EXPECT_EQ(tags, (QStringList{"direct", "block", "dns-out", "first", "second"}));
}

TEST(ConfigEntity, ReadsStrictlyWithoutQuotingTheDocument) {
    // An explicit null and a missing key read alike: socks_configs is not in this text at all.
    const ConfigEntity empty = ConfigEntity::fromText(R"({"dynamic_domains":null,"code_configs":null})");
    EXPECT_FALSE(empty.dynamicDomains);
    EXPECT_FALSE(empty.socksConfigs);
    EXPECT_FALSE(empty.codeConfigs);

    const ConfigEntity full = ConfigEntity::fromText(
        R"({"dynamic_domains":[{"id":"a","domain":"http://a","status":1.9},{"id":"b","domain":"http://b","status":0.5}],)"
        R"("code_configs":{"z":1,"a":null}})");
    ASSERT_TRUE(full.dynamicDomains);
    // A fractional status is cut, not rounded: 1.9 becomes 1.
    EXPECT_EQ(full.dynamicDomains->at(0).status, 1);
    EXPECT_EQ(full.usableDomain()->id, "b");  // 0.5 reads as 0
    EXPECT_EQ(full.codeConfigs->dump(), R"({"z":1,"a":null})");  // document order
    EXPECT_EQ(full.dynamicDomains->at(0).toString(), "DomainEntity(id: a, domain: http://a, status: 1)");

    struct Case {
        QByteArray text;
        QString error;
    };
    // Errors name the place by key and list index, never by the value found there. In the
    // unfinished document the trailing comma is byte 84, so the brace after it is reported as byte
    // 85, and the password stays out of the message.
    const std::vector<Case> cases{
        {R"([1])", "the bootstrap document is not a JSON object"},
        {R"({"socks_configs":[{"id":"s","domain":"h","port":"1","password":"hunter2","status":0,})",
         "the bootstrap document is not JSON (at byte 85)"},
        {R"({"dynamic_domains":[{"id":"a","domain":"http://a","status":0},{"id":"b","domain":"http://b"}]})",
         R"(dynamic_domains[1]: missing "status")"},
        {R"({"dynamic_domains":[{"id":"a","domain":"http://a","status":"0"}]})", R"(dynamic_domains[0]: "status" must be a number)"},
        {R"({"dynamic_domains":{}})", R"("dynamic_domains" must be a list or null)"},
        {R"({"socks_configs":[{"id":"s","domain":"h","port":1080,"status":0}]})", R"(socks_configs[0]: "port" must be a text)"},
        {R"({"socks_configs":[{"id":"s","domain":"h","port":"1","password":7,"status":0}]})",
         R"(socks_configs[0]: "password" must be a text or null)"},
        {R"({"code_configs":[]})", R"("code_configs" must be an object or null)"},
        {QByteArray(40, '[') + QByteArray(40, ']'), "the bootstrap document is nested deeper than 32 levels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A text that reads without error gives "", which matches none of the expected messages.
        EXPECT_EQ(readError(c.text), c.error);
    }

    const SocksEntity secret = server("s", "h", "1", QStringLiteral("user"), QStringLiteral("hunter2"));
    EXPECT_EQ(secret.toString(),
              "SocksEntity(id: s, domain: h, port: 1, username: [redacted], password: [redacted], status: 0)");
    // Only toString hides the login; toJson must keep it, or the entity read back would differ.
    EXPECT_EQ(SocksEntity::fromJson(nlohmann::json::parse(secret.toJson().dump())), secret);
}
