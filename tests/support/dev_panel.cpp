#include "support/dev_panel.h"

#include "peers.h"
#include "v2ray_server.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <stdexcept>

using ojson = nlohmann::ordered_json;

namespace {
constexpr const char *kNotSignedIn = "未登录或登陆已过期";
// Like a real panel: in its own language (Chinese) unless the request names English.
constexpr const char *kWrongPassword = "邮箱或密码错误";
constexpr const char *kWrongPasswordEn = "Incorrect email or password";
constexpr const char *kInvalid = "The given data was invalid.";
constexpr qint64 kGiB = 1024LL * 1024 * 1024;
constexpr int kPlanId = 1;

QByteArray dump(const ojson &value) { return QByteArray::fromStdString(value.dump()); }

std::string text(const QString &value) { return value.toStdString(); }

QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (auto &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString randomUuid() {
    const QString h = randomHex(16);
    return h.left(8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' + h.mid(16, 4) + '-' + h.mid(20);
}

QByteArray htmlPage(int status, const char *title) {
    return QByteArray("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body><div class=\"code\">" + QByteArray::number(status) + "</div><div class=\"message\">" +
           title + "</div></body></html>\n";
}

const LocalHttpServer::Headers kJson{{"Content-Type", "application/json"}};
const LocalHttpServer::Headers kHtml{{"Content-Type", "text/html; charset=UTF-8"}};

ojson plans() {
    const auto content = [](std::initializer_list<std::pair<const char *, bool>> lines) {
        ojson list = ojson::array();
        for (const auto &[feature, support] : lines)
            list.push_back({{"feature", feature}, {"support", support}});
        return list.dump();
    };
    const auto plan = [](int id, const char *name, qint64 gb, std::string features) {
        return ojson{{"id", id},
                     {"group_id", 1},
                     {"transfer_enable", gb},
                     {"name", name},
                     {"speed_limit", nullptr},
                     {"show", 1},
                     {"sort", id},
                     {"renew", 1},
                     {"content", std::move(features)},
                     {"month_price", nullptr},
                     {"quarter_price", nullptr},
                     {"half_year_price", nullptr},
                     {"year_price", nullptr},
                     {"two_year_price", nullptr},
                     {"three_year_price", nullptr},
                     {"onetime_price", nullptr},
                     {"reset_price", nullptr},
                     {"reset_traffic_method", nullptr},
                     {"capacity_limit", nullptr},
                     {"created_at", 1700000000},
                     {"updated_at", 1700000000}};
    };
    ojson starter = plan(kPlanId, "Starter", 100, content({{"100 GB a month", true}, {"Two devices", true}, {"Streaming", false}}));
    starter["month_price"] = 1500;
    starter["quarter_price"] = 4200;
    starter["year_price"] = 15000;
    ojson pro = plan(2, "Pro", 500, content({{"500 GB a month", true}, {"Five devices", true}, {"Streaming", true}}));
    pro["month_price"] = 3000;
    pro["half_year_price"] = 16000;
    pro["two_year_price"] = 50000;
    pro["three_year_price"] = 70000;
    pro["reset_price"] = 1000;
    ojson pack = plan(3, "Traffic pack", 50, "");
    pack["onetime_price"] = 2000;
    return ojson::array({starter, pro, pack});
}
}  // namespace

// One request being answered: its parameters (query, then the body over it) and the account.
struct DevPanel::Call {
    const LocalHttpServer::Hit &hit;
    QHttpServerResponder &responder;
    QHash<QString, QString> params;
    QString email;  // the signed-in account, for calls that need one
    bool answered = false;

    QString param(const char *key) const { return params.value(QString::fromLatin1(key)); }
    void reply(int status, const ojson &body) {
        LocalHttpServer::write(responder, status, dump(body), kJson);
        answered = true;
    }
    void data(const ojson &value) { reply(200, ojson{{"data", value}}); }
    void refuse(int status, const char *message) { reply(status, ojson{{"message", message}}); }
    // The panel's validation answer: 422 with the first problem under its field.
    void invalid(const char *field, const char *message) {
        reply(422, ojson{{"message", kInvalid}, {"errors", {{field, ojson::array({message})}}}});
    }
};

DevPanel::DevPanel(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_http(LocalHttpServer::Scheme::http, m_options.port) {
    const int count = std::clamp(m_options.servers, 0, 64);
    for (int i = 0; i < count; ++i) {
        const bool auth = m_options.serverAuth == ServerAuth::all || (m_options.serverAuth == ServerAuth::one && i == count - 1);
        Server server;
        if (auth) {
            server.user = QStringLiteral("dev%1").arg(i + 1);
            server.password = randomHex(8);
        }
        const int wanted = m_options.socksPort == 0 ? 0 : m_options.socksPort + i;
        // Each server its own answerer, so that an answer can name the server that carried it.
        m_answerers.push_back(std::make_unique<peers::HttpServer>("Local SOCKS " + std::to_string(i + 1)));
        auto socks = std::make_unique<peers::Socks5Server>(text(server.user), text(server.password), wanted,
                                                           m_answerers.back()->port());
        if (socks->port() == 0)
            throw std::runtime_error("could not listen on 127.0.0.1:" + std::to_string(wanted));
        server.port = quint16(socks->port());
        m_servers.push_back(server);
        m_socks.push_back(std::move(socks));
    }
    if (m_options.v2ray) {
        m_answerers.push_back(std::make_unique<peers::HttpServer>("one of the Shadowsocks, VMess, VLESS and Trojan servers"));
        m_v2rayUpstream = std::make_unique<peers::Socks5Server>("", "", 0, m_answerers.back()->port());
        m_v2ray = std::make_unique<v2ray_server::LocalServer>(m_v2rayUpstream->port());
        if (!m_v2ray->error().empty())
            throw std::runtime_error("v2ray servers: " + m_v2ray->error());
    }
    m_accounts[QString::fromLatin1(kDemoEmail)] = {QString::fromLatin1(kDemoPassword), randomUuid(), randomHex(16)};

    m_http.setMissing([](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        LocalHttpServer::write(responder, 404, htmlPage(404, "Not Found"), kHtml);
    });
    m_http.raw(kBootstrapPath, [this](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        if (m_options.failAll)
            LocalHttpServer::write(responder, 500, htmlPage(500, "Server Error"), kHtml);
        else if (m_options.noBootstrap)
            LocalHttpServer::write(responder, 404, htmlPage(404, "Not Found"), kHtml);
        else
            LocalHttpServer::write(responder, 200, bootstrapDocument().toBase64(), {{"Content-Type", "text/plain"}});
    });
    m_http.raw(kAppcastPath, [this](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        if (m_options.failAll)
            LocalHttpServer::write(responder, 500, htmlPage(500, "Server Error"), kHtml);
        else
            LocalHttpServer::write(responder, 200, appcast(), {{"Content-Type", "application/rss+xml"}});
    });
    m_http.raw(kDownloadPath, [](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        LocalHttpServer::write(responder, 200, htmlPage(200, "Varcel downloads (local panel)"), kHtml);
    });
    m_http.raw(kSubscribePath, [this](const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
        serveSubscription(hit, std::move(responder));
    });

    route("/api/v1/guest/comm/config", "GET", false, [](Call &call) {
        call.data({{"tos_url", nullptr},
                   {"is_email_verify", 1},
                   {"is_invite_force", 0},
                   {"email_whitelist_enable", 0},
                   {"email_whitelist_suffix", 0},
                   {"is_recaptcha", 0},
                   {"recaptcha_site_key", nullptr},
                   {"app_description", "Local development panel"},
                   {"app_url", nullptr},
                   {"logo", nullptr}});
    });
    route("/api/v1/passport/auth/login", "POST", false, [this](Call &call) {
        const QString email = call.param("email").toLower();
        if (email.isEmpty())
            return call.invalid("email", "邮箱不能为空");
        if (call.param("password").isEmpty())
            return call.invalid("password", "密码不能为空");
        const auto it = m_accounts.find(email);
        if (it == m_accounts.end() || it->second.password != call.param("password"))
            return call.refuse(500, call.hit.header("Content-Language") == "en-US" ? kWrongPasswordEn : kWrongPassword);
        const QString authData = randomHex(24);
        m_tokens.insert(authData, email);
        call.data({{"token", text(it->second.subscribeToken)}, {"is_admin", 0}, {"auth_data", text(authData)}});
    });
    route("/api/v1/passport/comm/sendEmailVerify", "POST", false, [this](Call &call) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString email = call.param("email").toLower();
        if (!address.match(email).hasMatch())
            return call.invalid("email", "邮箱格式不正确");
        const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
        m_codes.insert(email, code);
        if (m_options.console)
            m_options.console(QStringLiteral("E-mail code for %1: %2").arg(email, code));
        call.data(true);
    });
    route("/api/v1/passport/auth/register", "POST", false, [this](Call &call) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString email = call.param("email").toLower();
        if (!address.match(email).hasMatch())
            return call.invalid("email", "邮箱格式不正确");
        if (call.param("password").size() < 8)
            return call.invalid("password", "密码必须大于8个字符");
        if (m_codes.value(email).isEmpty() || m_codes.value(email) != call.param("email_code"))
            return call.refuse(500, "邮箱验证码有误");
        if (m_accounts.count(email))
            return call.refuse(500, "邮箱已在数据库中存在");
        m_codes.remove(email);
        m_accounts[email] = {call.param("password"), randomUuid(), randomHex(16)};
        const QString authData = randomHex(24);
        m_tokens.insert(authData, email);
        call.data({{"token", text(m_accounts[email].subscribeToken)}, {"is_admin", 0}, {"auth_data", text(authData)}});
    });
    route("/api/v1/passport/auth/forget", "POST", false, [this](Call &call) {
        const QString email = call.param("email").toLower();
        if (call.param("password").size() < 8)
            return call.invalid("password", "密码必须大于8个字符");
        if (m_codes.value(email).isEmpty() || m_codes.value(email) != call.param("email_code"))
            return call.refuse(500, "邮箱验证码有误");
        const auto it = m_accounts.find(email);
        if (it == m_accounts.end())
            return call.refuse(500, "该邮箱不存在系统中");
        m_codes.remove(email);
        it->second.password = call.param("password");
        call.data(true);
    });
    route("/api/v1/user/info", "GET", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        const bool plan = !m_options.noPlan;
        call.data({{"email", text(call.email)},
                   {"transfer_enable", plan ? 100 * kGiB : 0},
                   {"last_login_at", QDateTime::currentSecsSinceEpoch()},
                   {"created_at", 1700000000},
                   {"banned", 0},
                   {"remind_expire", 1},
                   {"remind_traffic", 1},
                   {"expired_at", m_options.expired ? ojson(QDateTime::currentSecsSinceEpoch() - 86400) : ojson(nullptr)},
                   {"balance", 0},
                   {"commission_balance", 0},
                   {"plan_id", plan ? ojson(kPlanId) : ojson(nullptr)},
                   {"discount", nullptr},
                   {"commission_rate", nullptr},
                   {"telegram_id", 0},
                   {"uuid", text(account.uuid)},
                   {"avatar_url", text(url(QStringLiteral("/avatar.png")).toString())}});
    });
    route("/api/v1/user/comm/config", "GET", true, [](Call &call) {
        call.data({{"is_telegram", 0},
                   {"telegram_discuss_link", nullptr},
                   {"stripe_pk", nullptr},
                   {"withdraw_methods", ojson::array({"支付宝", "USDT"})},
                   {"withdraw_close", 0},
                   {"currency", "CNY"},
                   {"currency_symbol", "¥"},
                   {"commission_distribution_enable", 0},
                   {"commission_distribution_l1", nullptr},
                   {"commission_distribution_l2", nullptr},
                   {"commission_distribution_l3", nullptr}});
    });
    route("/api/v1/user/changePassword", "POST", true, [this](Call &call) {
        Account &account = m_accounts.at(call.email);
        if (call.param("new_password").size() < 8)
            return call.invalid("new_password", "密码必须大于8个字符");
        if (account.password != call.param("old_password"))
            return call.refuse(500, "旧密码有误");
        account.password = call.param("new_password");
        call.data(true);
    });
    route("/api/v1/user/getSubscribe", "GET", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        const bool plan = !m_options.noPlan;
        ojson planRecord = nullptr;
        if (plan)
            planRecord = plans()[0];
        ojson record{{"plan_id", plan ? ojson(kPlanId) : ojson(nullptr)},
                   {"token", text(account.subscribeToken)},
                   {"expired_at", m_options.expired ? ojson(QDateTime::currentSecsSinceEpoch() - 86400) : ojson(nullptr)},
                   {"u", plan ? kGiB : 0},
                   {"d", plan ? 3 * kGiB : 0},
                   {"transfer_enable", plan ? 100 * kGiB : 0},
                   {"email", text(call.email)},
                   {"uuid", text(account.uuid)},
                   {"plan", planRecord},
                   {"subscribe_url", text(QString::fromLatin1(url(QString::fromLatin1(kSubscribePath)).toEncoded()) +
                                          QStringLiteral("?token=") + account.subscribeToken)},
                   {"reset_day", nullptr}};
        for (auto it = m_options.subscribeMembers.cbegin(); it != m_options.subscribeMembers.cend(); ++it)
            record[text(it.key())] = ojson::parse(it.value().toStdString());
        call.data(record);
    });
    route("/api/v1/user/plan/fetch", "GET", true, [](Call &call) {
        const ojson all = plans();
        if (!call.params.contains(QStringLiteral("id")))
            return call.data(all);
        for (const auto &plan : all)
            if (QString::number(plan["id"].get<int>()) == call.param("id"))
                return call.data(plan);
        call.refuse(500, "订阅计划不存在");
    });
    route("/api/v1/user/order/getPaymentMethod", "GET", true, [](Call &call) {
        call.data(ojson::array({
            {{"id", 1}, {"name", "支付宝"}, {"payment", "AlipayF2F"}, {"icon", nullptr}, {"handling_fee_fixed", nullptr}, {"handling_fee_percent", "2.50"}},
            {{"id", 2}, {"name", "Card"}, {"payment", "StripeCredit"}, {"icon", nullptr}, {"handling_fee_fixed", 100}, {"handling_fee_percent", nullptr}},
            {{"id", 3}, {"name", "Mobile wallet"}, {"payment", "mobile_payment_wallet"}, {"icon", nullptr}, {"handling_fee_fixed", nullptr}, {"handling_fee_percent", nullptr}},
        }));
    });
}

DevPanel::DevPanel() : DevPanel(Options{}) {}

DevPanel::~DevPanel() = default;

QUrl DevPanel::subscribeUrl() const {
    QUrl link = url(QString::fromLatin1(kSubscribePath));
    link.setQuery(QStringLiteral("token=") + m_accounts.at(QString::fromLatin1(kDemoEmail)).subscribeToken);
    return link;
}

void DevPanel::route(const char *path, const char *method, bool needLogin, std::function<void(Call &)> handler) {
    m_http.raw(path, [this, method, needLogin, handler = std::move(handler)](const LocalHttpServer::Hit &hit,
                                                                            QHttpServerResponder &&responder) {
        if (hit.method != method)
            return LocalHttpServer::write(responder, 405, htmlPage(405, "Method Not Allowed"), kHtml);
        Call call{hit, responder, {}, {}};
        if (m_options.failAll)
            return call.refuse(500, "服务器错误");
        for (const auto &[key, value] : QUrlQuery(hit.url).queryItems(QUrl::FullyDecoded))
            call.params.insert(key, value);
        if (!hit.body.isEmpty()) {
            const ojson body = ojson::parse(hit.body.toStdString(), nullptr, false);
            if (body.is_object()) {
                for (const auto &[key, value] : body.items())
                    call.params.insert(QString::fromStdString(key),
                                       QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
            } else {
                for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(hit.body)).queryItems(QUrl::FullyDecoded))
                    call.params.insert(key, value);
            }
        }
        if (needLogin) {
            // The token travels raw: a "Bearer " scheme word makes it unknown.
            const QString token = QString::fromUtf8(hit.header("Authorization"));
            if (m_options.refuseTokens || !m_tokens.contains(token) || !m_accounts.count(m_tokens.value(token)))
                return call.refuse(403, kNotSignedIn);
            call.email = m_tokens.value(token);
        }
        handler(call);
        if (!call.answered)
            call.refuse(500, "服务器错误");
    });
}

void DevPanel::serveSubscription(const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
    if (m_options.failAll)
        return LocalHttpServer::write(responder, 500, htmlPage(500, "Server Error"), kHtml);
    const QString token = QUrlQuery(hit.url).queryItemValue(QStringLiteral("token"));
    const Account *account = nullptr;
    for (const auto &[email, candidate] : m_accounts)
        if (!token.isEmpty() && candidate.subscribeToken == token)
            account = &candidate;
    if (!account)
        return LocalHttpServer::write(responder, 403, dump(ojson{{"message", "token is error"}}), kJson);
    // A real panel serves nothing, with success, once the plan is gone.
    if (m_options.expired || m_options.noPlan)
        return LocalHttpServer::write(responder, 200, {}, {{"Content-Type", "text/plain; charset=utf-8"}});
    const QByteArray agent = hit.header("User-Agent").toLower();
    if (m_options.linkBody)
        return LocalHttpServer::write(responder, 200, *m_options.linkBody, {{"Content-Type", "text/plain; charset=utf-8"}});
    if (!agent.contains("meta"))
        return LocalHttpServer::write(responder, 200, shareLinks().toBase64(), {{"Content-Type", "text/plain; charset=utf-8"}});
    const QByteArray userInfo = "upload=" + QByteArray::number(kGiB) + "; download=" + QByteArray::number(3 * kGiB) +
                                "; total=" + QByteArray::number(100 * kGiB) + "; expire=";
    LocalHttpServer::write(responder, 200, clashConfig(),
                           {{"Content-Type", "text/yaml; charset=utf-8"},
                            {"subscription-userinfo", userInfo},
                            {"profile-update-interval", "24"},
                            {"content-disposition", "attachment;filename*=UTF-8''Varcel%20Dev%20Panel"}});
}

QByteArray DevPanel::bootstrapDocument() const {
    // The emergency route: the last server (the one with a login when there is one).
    ojson socks = ojson::array();
    if (!m_servers.empty()) {
        const Server &server = m_servers.back();
        ojson entry{{"id", "emergency"}, {"domain", "127.0.0.1"}, {"port", std::to_string(server.port)}};
        if (!server.user.isEmpty()) {
            entry["username"] = text(server.user);
            entry["password"] = text(server.password);
        }
        entry["status"] = 0;
        socks.push_back(entry);
    }
    const ojson document{
        {"dynamic_domains",
         {{{"id", "retired"}, {"domain", "http://127.0.0.1:9"}, {"status", 1}},
          {{"id", "local"}, {"domain", "http://127.0.0.1:" + std::to_string(port())}, {"status", 0}}}},
        {"socks_configs", socks},
        {"code_configs",
         {{"mobile_payment", "mobile_payment"},
          {"remote_dns", "udp://1.1.1.1"},
          {"direct_dns", "udp://223.5.5.5"},
          {"connection_test_url", "http://cp.cloudflare.com/generate_204"}}}};
    return dump(document);
}

QByteArray DevPanel::clashConfig() const {
    QByteArray yaml = "mixed-port: 7890\nallow-lan: false\nmode: rule\nlog-level: info\nproxies:\n";
    QByteArray names;
    if (m_v2ray) {
        yaml += QByteArray::fromStdString(m_v2ray->clashProxies());
        for (const auto kind : v2ray_server::allKinds())
            names += "      - \"" + QByteArray(v2ray_server::nameOf(kind)) + "\"\n";
    }
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const Server &server = m_servers[i];
        const QByteArray name = "Local SOCKS " + QByteArray::number(qulonglong(i + 1));
        yaml += "  - name: \"" + name + "\"\n    type: socks5\n    server: 127.0.0.1\n    port: " +
                QByteArray::number(server.port) + "\n    udp: false\n";
        if (!server.user.isEmpty())
            yaml += "    username: \"" + server.user.toUtf8() + "\"\n    password: \"" + server.password.toUtf8() + "\"\n";
        names += "      - \"" + name + "\"\n";
    }
    yaml += "proxy-groups:\n  - name: \"Proxy\"\n    type: select\n    proxies:\n" + names;
    yaml += "rules:\n  - MATCH,Proxy\n";
    return yaml;
}

QByteArray DevPanel::shareLinks() const {
    QByteArray links;
    if (m_v2ray)
        links += QByteArray::fromStdString(m_v2ray->shareLinks());
    const size_t count = m_servers.empty() ? 0 : m_options.shareLinks > 0 ? size_t(m_options.shareLinks) : m_servers.size();
    for (size_t i = 0; i < count; ++i) {
        const Server &server = m_servers[i % m_servers.size()];
        QByteArray link = "socks://";
        if (!server.user.isEmpty())
            link += QUrl::toPercentEncoding(server.user) + ':' + QUrl::toPercentEncoding(server.password) + '@';
        link += "127.0.0.1:" + QByteArray::number(server.port) + "#Local%20SOCKS%20" + QByteArray::number(qulonglong(i + 1));
        links += link + '\n';
    }
    return links;
}

QString DevPanel::offeredVersion() const {
    const QString running = QStringLiteral(VARCEL_APP_VERSION);
    if (!m_options.offerUpdate)
        return running;
    return QStringLiteral("%1.0.0").arg(running.section(QLatin1Char('.'), 0, 0).toInt() + 1);
}

QByteArray DevPanel::appcast() const {
    const QString version = offeredVersion();
    const QString download = QString::fromLatin1(url(QString::fromLatin1(kDownloadPath)).toEncoded());
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
               "<channel>\n<title>Varcel</title>\n<item>\n<title>Version %1</title>\n"
               "<description>Release %1 of the local panel's feed: faster connections and fixes.</description>\n"
               "<sparkle:version>%1</sparkle:version>\n"
               "<enclosure url=\"%2\" sparkle:version=\"%1\" type=\"application/octet-stream\"/>\n"
               "</item>\n</channel>\n</rss>\n")
        .arg(version, download)
        .toUtf8();
}
