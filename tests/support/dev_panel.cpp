/*
 * Plays the part of a subscription service's web panel for a client on this machine, keeping its
 * accounts, orders and sign-in tokens in memory. The constructor first starts the local proxy
 * servers that the subscription will list, then fills the demo account, then registers the paths.
 * JSON calls go through route(), which gathers parameters, checks the sign-in and lets options
 * replace an answer before the handler runs; pages and documents are registered raw and check for
 * themselves. Handlers find their account by the e-mail that route() took from the token. An order
 * is saved, checked out to a payment page and paid there, after which a timer completes it and
 * changes the plan.
 */
#include "support/dev_panel.h"

#include "peers.h"
#include "v2ray_server.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <stdexcept>

using ojson = nlohmann::ordered_json;

namespace {
// A message of the panel in its own language (Chinese) and in English, which a request gets
// when its "Content-Language" names English, as the client's does.
struct Said {
    const char *zh;
    const char *en;
};
constexpr Said kNotSignedIn{"未登录或登陆已过期", "Not logged in or the login has expired"};
constexpr Said kServerError{"服务器错误", "Server error"};
constexpr Said kShortPassword{"密码必须大于8个字符", "Password must be greater than 8 digits"};
constexpr Said kBadEmail{"邮箱格式不正确", "Email format is incorrect"};
constexpr Said kWrongEmailCode{"邮箱验证码有误", "Incorrect email verification code"};
constexpr Said kNoOrder{"订单不存在", "Order does not exist"};
// The top-level message of each validation answer, the same in both languages; the localised text
// goes under the field's name in "errors".
constexpr const char *kInvalid = "The given data was invalid.";
// The LL makes the whole product 64-bit. Plans state their traffic in these units and accounts
// hold bytes, so the 100 of the first plan becomes 107374182400.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;
// The plan a new account starts on. It has to stay in plans(), since newAccount() reads its
// traffic from there and the conversion throws on a null.
constexpr int kPlanId = 1;

// The ordered JSON type writes members in the order they were added, so the answers keep the order
// seen in this code.
QByteArray dump(const ojson &value) { return QByteArray::fromStdString(value.dump()); }

std::string text(const QString &value) { return value.toStdString(); }

// Takes a number of bytes, not of characters: randomHex(16) gives 32 lower-case hex digits. The
// result needs no escaping in an address, a header or YAML, and several callers build on that.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    // Each byte is written here, which is why the array may start uninitialised; bounded(256)
    // gives 0 to 255.
    for (auto &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Cuts 32 random hex digits at 8, 12, 16 and 20 to get the usual 8-4-4-4-12 groups.
QString randomUuid() {
    const QString h = randomHex(16);
    return h.left(8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' + h.mid(16, 4) + '-' + h.mid(20);
}

// The title goes into the markup as it is, twice, so callers pass fixed text. Anything that comes
// from a request has to be escaped first, as servePayPage() does for its own page.
QByteArray htmlPage(int status, const char *title) {
    return QByteArray("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body><div class=\"code\">" + QByteArray::number(status) + "</div><div class=\"message\">" +
           title + "</div></body></html>\n";
}

const LocalHttpServer::Headers kJson{{"Content-Type", "application/json"}};
const LocalHttpServer::Headers kHtml{{"Content-Type", "text/html; charset=UTF-8"}};

// Builds the catalogue afresh on each call, so changing a returned record leaves the next caller's
// copy alone. Prices are in fen (1500 is 15.00). A null price means the plan is not sold for that
// period, while 0 means it is free, and the order/save route depends on that difference.
ojson plans() {
    // Returns the feature list as JSON text, so a plan's "content" is a string that the client has
    // to parse a second time, not a nested array.
    const auto content = [](std::initializer_list<std::pair<const char *, bool>> lines) {
        ojson list = ojson::array();
        for (const auto &[feature, support] : lines)
            list.push_back({{"feature", feature}, {"support", support}});
        return list.dump();
    };
    // Starts with every price null; the lines below fill in just the periods in which a plan is
    // sold. The traffic is a count of GiB here and is multiplied by kGiB when it reaches an
    // account.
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
    ojson trial = plan(4, "Free trial", 10, content({{"10 GB for a month", true}, {"<b>No</b> payment needed", true}}));
    // Zero and not null: the plan can be ordered, and the checkout route completes such an order
    // at once without a payment page.
    trial["month_price"] = 0;
    return ojson::array({starter, pro, pack, trial});
}
// Answers null for an unknown id. The order/save route tests for that to refuse an order, and
// orderRecord() would pass the null on as the order's "plan".
ojson planById(qint64 id) {
    for (const auto &plan : plans())
        if (plan["id"].get<qint64>() == id)
            return plan;
    return nullptr;
}

// The icons stay null here because their addresses contain the panel's port, known only once it
// runs; the getPaymentMethod route fills them into a copy. Checkout accepts the ids of this list.
// The percentage fee is a string and the fixed fee a number, so a client has to read both forms.
const ojson kPaymentMethods = ojson::array({
    {{"id", 1}, {"name", "支付宝"}, {"payment", "AlipayF2F"}, {"icon", nullptr}, {"handling_fee_fixed", nullptr}, {"handling_fee_percent", "2.50"}},
    {{"id", 2}, {"name", "Card"}, {"payment", "StripeCredit"}, {"icon", nullptr}, {"handling_fee_fixed", 100}, {"handling_fee_percent", nullptr}},
    {{"id", 3}, {"name", "Mobile wallet"}, {"payment", "mobile_payment_wallet"}, {"icon", nullptr}, {"handling_fee_fixed", nullptr}, {"handling_fee_percent", nullptr}},
});

// A payment method's icon: a tinted tile with a white mark (a ring, a card's stripe or a
// wallet's clasp).
QByteArray paymentIcon(const std::string &payment) {
    // The wallet's look is the default, so a payment name that matches neither case below still
    // gets a valid icon.
    QByteArray tint = "#FB8C00";
    QByteArray mark = "<rect x=\"6\" y=\"10\" width=\"12\" height=\"6\" rx=\"1\" fill=\"#FFFFFF\"/>";
    if (payment == "AlipayF2F") {
        tint = "#1677FF";
        mark = "<circle cx=\"12\" cy=\"12\" r=\"5\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2\"/>";
    } else if (payment == "StripeCredit") {
        tint = "#43A047";
        mark = "<rect x=\"4\" y=\"9\" width=\"16\" height=\"3\" fill=\"#FFFFFF\"/>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
           "<rect width=\"24\" height=\"24\" rx=\"5\" fill=\"" + tint + "\"/>" + mark + "</svg>";
}

// Joins 14 digits of local time, a random number from 1000 to 9999 and a counter. The first two
// parts have a fixed length and the counter grows with each call, so two orders made in the same
// second still differ. findOrder() needs this when it searches by number alone.
QString newTradeNo() {
    static int counter = 0;
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
           QString::number(QRandomGenerator::system()->bounded(1000, 10000)) + QString::number(++counter);
}

}  // namespace

// One request being answered: its parameters (query, then the body over it) and the account.
struct DevPanel::Call {
    // Both references are valid only while the request is being handled, so a handler must not
    // keep the Call for later. A delayed answer has to move the responder out, as route() does for
    // scripted ones.
    const LocalHttpServer::Hit &hit;
    QHttpServerResponder &responder;
    // All values are text, even those that came as JSON numbers or booleans, so handlers compare
    // or convert strings.
    QHash<QString, QString> params;
    QString email;  // the signed-in account, for calls that need one
    // Set by reply() and read by route() after the handler returns, so that a handler which
    // answered nothing still ends in an error answer and does not leave the client waiting.
    bool answered = false;

    // A missing parameter reads as an empty string, just like one sent empty. Where the two must
    // differ, ask params.contains(), as the plan/fetch route does.
    QString param(const char *key) const { return params.value(QString::fromLatin1(key)); }
    // Accepts "en" and tags such as "en-US" in any letter case, but not "eng". Without the header
    // the answer is in Chinese.
    const char *inLanguage(const Said &message) const {
        const QByteArray language = hit.header("Content-Language").trimmed().toLower();
        return language == "en" || language.startsWith("en-") ? message.en : message.zh;
    }
    void reply(int status, const ojson &body) {
        LocalHttpServer::write(responder, status, dump(body), kJson);
        answered = true;
    }
    // The success envelope: the payload sits under "data". A call that needs other members beside
    // it, such as a total, uses reply() directly.
    void data(const ojson &value) { reply(200, ojson{{"data", value}}); }
    // Handlers refuse with status 500 for ordinary errors such as a wrong password, so a client
    // can tell these from a server failure only by the message. A missing sign-in is refused with
    // 403.
    void refuse(int status, const Said &message) { reply(status, ojson{{"message", inLanguage(message)}}); }
    // The panel's validation answer: 422 with the first problem under its field.
    void invalid(const char *field, const Said &message) {
        // For a short password the errors read {"password": ["..."]}. The explicit array keeps the
        // single message a list, which is the shape a client reads.
        reply(422, ojson{{"message", kInvalid}, {"errors", {{field, ojson::array({inLanguage(message)})}}}});
    }
};

// The HTTP server takes its port from m_options because the parameter has already been moved from.
// Members are initialised in the order they are declared, so m_options has to stay declared before
// m_http.
DevPanel::DevPanel(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_http(LocalHttpServer::Scheme::http, m_options.port) {
    // A negative count means no servers and anything above 64 means 64.
    const int count = std::clamp(m_options.servers, 0, 64);
    for (int i = 0; i < count; ++i) {
        // With ServerAuth::one the login goes to the last server, the same one that
        // bootstrapDocument() names as the emergency route. The two choices have to stay together.
        const bool auth = m_options.serverAuth == ServerAuth::all || (m_options.serverAuth == ServerAuth::one && i == count - 1);
        Server server;
        if (auth) {
            server.user = QStringLiteral("dev%1").arg(i + 1);
            server.password = randomHex(8);
        }
        // A fixed first port is counted up per server: 2080 with three servers asks for 2080, 2081
        // and 2082. Zero is passed on unchanged for each of them, and the real port is read back
        // below.
        const int wanted = m_options.socksPort == 0 ? 0 : m_options.socksPort + i;
        // Each server its own answerer, so that an answer can name the server that carried it.
        m_answerers.push_back(std::make_unique<peers::HttpServer>("Local SOCKS " + std::to_string(i + 1)));
        // Each SOCKS server is handed the port of the answerer just added. The user name and
        // password are empty for a server without a login.
        auto socks = std::make_unique<peers::Socks5Server>(text(server.user), text(server.password), wanted,
                                                           m_answerers.back()->port());
        // Port 0 means the server does not listen. Throwing here stops the whole panel from
        // starting, so no subscription ever lists a dead server.
        if (socks->port() == 0)
            throw std::runtime_error("could not listen on 127.0.0.1:" + std::to_string(wanted));
        // The port actually in use, not the wanted one, since this is what the subscription, the
        // share links and the bootstrap document print.
        server.port = quint16(socks->port());
        m_servers.push_back(server);
        // m_servers and m_socks grow together, so one index means the same server in both.
        m_socks.push_back(std::move(socks));
    }
    // These servers share one answerer, so its text can only say that one of them carried the
    // request. It is added after the SOCKS answerers and leaves their indexes as they were.
    if (m_options.v2ray) {
        m_answerers.push_back(std::make_unique<peers::HttpServer>("one of the Shadowsocks, VMess, VLESS and Trojan servers"));
        // The v2ray servers send their traffic on through this extra SOCKS server, so it has to be
        // running before LocalServer is given its port. It has no login and is not in m_servers,
        // so the subscription does not list it.
        m_v2rayUpstream = std::make_unique<peers::Socks5Server>("", "", 0, m_answerers.back()->port());
        m_v2ray = std::make_unique<v2ray_server::LocalServer>(m_v2rayUpstream->port());
        if (!m_v2ray->error().empty())
            throw std::runtime_error("v2ray servers: " + m_v2ray->error());
    }
    {
        Account demo = newAccount(QString::fromLatin1(kDemoPassword));  // no plan while the no-plan switch is on
        // Order states used throughout: 0 is unpaid, 1 is paid and opening, 2 is cancelled, 3 is
        // completed. An account's orders are kept oldest first, so the 40-day-old one is added
        // before the 10-day-old one; the order/fetch route reverses them.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A history: the plan bought a while ago, and a later order left unpaid until cancelled.
        demo.orders.push_back({newTradeNo(), randomHex(8), kPlanId, QStringLiteral("month_price"), 1500, 3,
                               now - 40 * 86400, now - 40 * 86400, now - 40 * 86400});
        demo.orders.push_back({newTradeNo(), randomHex(8), 2, QStringLiteral("half_year_price"), 16000, 2,
                               now - 10 * 86400, now - 10 * 86400, std::nullopt});
        // A requested number of orders replaces the two above. Counting down keeps the oldest
        // first: with 3 they are 3, 2 and 1 hours old, and the odd ones are completed with a paid
        // time while the even one is cancelled without.
        if (m_options.orders > 0) {
            demo.orders.clear();
            for (int n = m_options.orders; n >= 1; --n)
                demo.orders.push_back({newTradeNo(), randomHex(8), kPlanId, QStringLiteral("month_price"), 1500, n % 2 ? 3 : 2,
                                       now - n * 3600, now - n * 3600, n % 2 ? std::optional(now - n * 3600) : std::nullopt});
        }
        // The invitation programme of the demo: two codes, 23 commission records, some commission.
        demo.commissionBalance = 12345;
        demo.inviteCodes = {{1, QStringLiteral("VRC8Q2ZD"), 0, 1700000000}, {2, QStringLiteral("DEMO2024"), 0, 1704067200}};
        // Counting down stores the newest record first, the order in which invite/details cuts its
        // pages. For n = 23 the remainder by 4 is 3, so the order is 1500 + 3 * 1500 = 6000 fen
        // and the commission a fifth of it, 1200.
        for (qint64 n = 23; n >= 1; --n) {
            const qint64 order = 1500 + (n % 4) * 1500;
            demo.commissions.push_back({n, QStringLiteral("friend%1@example.com").arg(n), order, order / 5, 1700000000 + n * 3 * 86400});
        }
        // The sign-in routes lower-case the address before they look it up, so a key of this map
        // has to be in lower case to be found.
        m_accounts[QString::fromLatin1(kDemoEmail)] = std::move(demo);
    }

    // Any path without a route gets an HTML page and not JSON, so a client that calls a wrong
    // address has to cope with a body it cannot parse.
    m_http.setMissing([](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        LocalHttpServer::write(responder, 404, htmlPage(404, "Not Found"), kHtml);
    });
    // The switches are read on each request, not at registration, so a change to m_options shows
    // at once. A total failure goes before a missing document. The document itself is sent as
    // base64 text.
    m_http.raw(kBootstrapPath, [this](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        if (m_options.failAll)
            LocalHttpServer::write(responder, 500, htmlPage(500, "Server Error"), kHtml);
        else if (m_options.noBootstrap)
            LocalHttpServer::write(responder, 404, htmlPage(404, "Not Found"), kHtml);
        else
            LocalHttpServer::write(responder, 200, bootstrapDocument().toBase64(), {{"Content-Type", "text/plain"}});
    });
    // An IP-geolocation service's answer for this machine, as the intro's region lookup reads it.
    m_http.raw(kLookupPath, [this](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        // This answer ignores failAll: the lookup stands for a service apart from the panel, so it
        // goes on working while the panel's own calls fail.
        const ojson answer{{"ip", "127.0.0.1"}, {"country_code", text(m_options.lookupCountry)}};
        LocalHttpServer::write(responder, 200, dump(answer), kJson);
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

    // Registered without a sign-in, since a client reads it before it has an account. The value of
    // is_email_verify tells it that registering takes an e-mail code.
    route("/api/v1/guest/comm/config", "GET", false, [this](Call &call) {
        ojson config{{"tos_url", nullptr},
                   {"is_email_verify", 1},
                   {"is_invite_force", 0},
                   {"email_whitelist_enable", 0},
                   {"email_whitelist_suffix", 0},
                   {"is_recaptcha", 0},
                   {"recaptcha_site_key", nullptr},
                   {"app_description", "Local development panel"},
                   {"app_url", nullptr},
                   {"logo", nullptr}};
        // Each value is JSON text, so a string has to carry its own quotes and text that does not
        // parse throws. These come last and so can replace the members above as well as add new
        // ones.
        for (auto it = m_options.guestMembers.cbegin(); it != m_options.guestMembers.cend(); ++it)
            config[text(it.key())] = ojson::parse(it.value().toStdString());
        call.data(config);
    });
    // Empty fields are validation errors (422) and are checked first. An unknown address and a
    // wrong password get the same answer.
    route("/api/v1/passport/auth/login", "POST", false, [this](Call &call) {
        const QString email = call.param("email").toLower();
        if (email.isEmpty())
            return call.invalid("email", {"邮箱不能为空", "Email can not be empty"});
        if (call.param("password").isEmpty())
            return call.invalid("password", {"密码不能为空", "Password can not be empty"});
        const auto it = m_accounts.find(email);
        if (it == m_accounts.end() || it->second.password != call.param("password"))
            return call.refuse(500, {"邮箱或密码错误", "Incorrect email or password"});
        // Two different secrets are handed out: auth_data is what the client sends back in
        // "Authorization" and is new for each sign-in, while "token" belongs to the account and
        // opens its subscription link. Earlier sign-ins are not dropped here, so several clients
        // can use one account.
        const QString authData = randomHex(24);
        m_tokens.insert(authData, email);
        call.data({{"token", text(it->second.subscribeToken)}, {"is_admin", 0}, {"auth_data", text(authData)}});
    });
    route("/api/v1/passport/comm/sendEmailVerify", "POST", false, [this](Call &call) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString email = call.param("email").toLower();
        if (!address.match(email).hasMatch())
            return call.invalid("email", kBadEmail);
        // Ranges from 100000 to 999999, so there are always six digits and no leading zero to
        // lose. A new request replaces the earlier code for that address.
        const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
        m_codes.insert(email, code);
        // No mail is sent; the code reaches the developer through this callback, which may be
        // unset.
        if (m_options.console)
            m_options.console(QStringLiteral("E-mail code for %1: %2").arg(email, code));
        call.data(true);
    });
    route("/api/v1/passport/auth/register", "POST", false, [this](Call &call) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const QString email = call.param("email").toLower();
        if (!address.match(email).hasMatch())
            return call.invalid("email", kBadEmail);
        // Eight characters are enough; seven are refused.
        if (call.param("password").size() < 8)
            return call.invalid("password", kShortPassword);
        // The emptiness test matters: an address that never asked for a code reads as an empty
        // string, and so does a missing email_code, so comparing alone would let that request
        // through.
        if (m_codes.value(email).isEmpty() || m_codes.value(email) != call.param("email_code"))
            return call.refuse(500, kWrongEmailCode);
        if (m_accounts.count(email))
            return call.refuse(500, {"邮箱已在数据库中存在", "Email already exists"});
        // The code is used up only now, after all checks, so a request refused above can be
        // repeated with the same code.
        m_codes.remove(email);
        m_accounts[email] = newAccount(call.param("password"));
        const QString authData = randomHex(24);
        m_tokens.insert(authData, email);
        call.data({{"token", text(m_accounts[email].subscribeToken)}, {"is_admin", 0}, {"auth_data", text(authData)}});
    });
    // Uses the same codes as registration, so a code sent for either purpose works for both. The
    // address needs no format check of its own, because one without a stored code is refused
    // anyway.
    route("/api/v1/passport/auth/forget", "POST", false, [this](Call &call) {
        const QString email = call.param("email").toLower();
        if (call.param("password").size() < 8)
            return call.invalid("password", kShortPassword);
        if (m_codes.value(email).isEmpty() || m_codes.value(email) != call.param("email_code"))
            return call.refuse(500, kWrongEmailCode);
        const auto it = m_accounts.find(email);
        if (it == m_accounts.end())
            return call.refuse(500, {"该邮箱不存在系统中", "This email is not registered in the system"});
        m_codes.remove(email);
        it->second.password = call.param("password");
        call.data(true);
    });
    route("/api/v1/user/info", "GET", true, [this](Call &call) {
        // at() cannot miss here or in the other signed-in handlers: route() has already checked
        // that the token's account exists.
        const Account &account = m_accounts.at(call.email);
        const bool plan = planOf(account) != 0;
        // Without a plan, plan_id is null and the traffic 0. While the expired switch is on, the
        // expiry lies one day (86400 seconds) in the past; otherwise it is null, which stands for
        // a plan that does not end.
        call.data({{"email", text(call.email)},
                   {"transfer_enable", trafficOf(account).total},
                   {"last_login_at", QDateTime::currentSecsSinceEpoch()},
                   {"created_at", 1700000000},
                   {"banned", 0},
                   {"remind_expire", 1},
                   {"remind_traffic", 1},
                   {"expired_at", m_options.expired ? ojson(QDateTime::currentSecsSinceEpoch() - 86400) : ojson(nullptr)},
                   {"balance", account.balance},
                   {"commission_balance", account.commissionBalance},
                   {"plan_id", plan ? ojson(planOf(account)) : ojson(nullptr)},
                   {"discount", nullptr},
                   {"commission_rate", nullptr},
                   {"telegram_id", 0},
                   {"uuid", text(account.uuid)},
                   {"avatar_url", text(url(QStringLiteral("/avatar.png")).toString())}});
    });
    route("/api/v1/user/comm/config", "GET", true, [](Call &call) {
        // The withdrawal methods are written out again in the ticket/withdraw route, which refuses
        // other names, so change both together.
        call.data({{"is_telegram", 0},
                   {"telegram_discuss_link", nullptr},
                   {"stripe_pk", nullptr},
                   {"withdraw_methods", ojson::array({"支付宝", "USDT"})},
                   {"withdraw_close", 0},
                   {"currency", "CNY"},
                   {"currency_symbol", "¥"},
                   {"commission_distribution_enable", 1},
                   {"commission_distribution_l1", "50"},
                   {"commission_distribution_l2", "30"},
                   {"commission_distribution_l3", "20"}});
    });
    route("/api/v1/user/changePassword", "POST", true, [this](Call &call) {
        Account &account = m_accounts.at(call.email);
        // The new password's length is checked before the old password is compared, so a request
        // with both wrong gets the validation error.
        if (call.param("new_password").size() < 8)
            return call.invalid("new_password", kShortPassword);
        if (account.password != call.param("old_password"))
            return call.refuse(500, {"旧密码有误", "The old password is wrong"});
        account.password = call.param("new_password");
        call.data(true);
    });
    route("/api/v1/user/getSubscribe", "GET", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        const bool plan = planOf(account) != 0;
        // Stays null without a plan, so the record has the "plan" member in either case.
        ojson planRecord = nullptr;
        if (plan)
            planRecord = planById(planOf(account));
        // The link is joined as plain text, which works because the account's token is made of hex
        // digits and needs no escaping.
        ojson record{{"plan_id", plan ? ojson(planOf(account)) : ojson(nullptr)},
                   {"token", text(account.subscribeToken)},
                   {"expired_at", m_options.expired ? ojson(QDateTime::currentSecsSinceEpoch() - 86400) : ojson(nullptr)},
                   {"u", trafficOf(account).upload},
                   {"d", trafficOf(account).download},
                   {"transfer_enable", trafficOf(account).total},
                   {"email", text(call.email)},
                   {"uuid", text(account.uuid)},
                   {"plan", planRecord},
                   {"subscribe_url", text(QString::fromLatin1(url(QString::fromLatin1(kSubscribePath)).toEncoded()) +
                                          QStringLiteral("?token=") + account.subscribeToken)},
                   {"reset_day", nullptr}};
        // Applied after everything else, so a test can replace any member, the plan record
        // included. The values are JSON text, as in guestMembers.
        for (auto it = m_options.subscribeMembers.cbegin(); it != m_options.subscribeMembers.cend(); ++it)
            record[text(it.key())] = ojson::parse(it.value().toStdString());
        call.data(record);
    });
    route("/api/v1/user/plan/fetch", "GET", true, [](Call &call) {
        const ojson all = plans();
        // Asks whether the parameter is there, not whether it is empty: without an id the whole
        // list is sent, while an empty id matches no plan and is refused. Ids are compared as
        // text, so "01" does not find plan 1.
        if (!call.params.contains(QStringLiteral("id")))
            return call.data(all);
        for (const auto &plan : all)
            if (QString::number(plan["id"].get<int>()) == call.param("id"))
                return call.data(plan);
        call.refuse(500, {"订阅计划不存在", "Subscription plan does not exist"});
    });
    route("/api/v1/user/notice/fetch", "GET", true, [this](Call &call) {
        // As the real panel: five a page ("current", from 1), beside the number of them all.
        const ojson all = ojson::parse(notices().toStdString());
        if (!all.is_array())
            return call.data(all);  // a test's data of the wrong shape, as it is
        // A missing or unreadable page number converts to 0 and is raised to 1. The upper bound
        // keeps the multiplication below in range.
        const qsizetype current = std::clamp<qsizetype>(call.param("current").toLongLong(), 1, 1 << 20);
        // With the eight built-in notices and five a page, page 2 starts at index 5 and holds
        // three. A page past the end is empty but still comes with the total.
        ojson page = ojson::array();
        for (size_t i = size_t(current - 1) * kNoticesPerPage; i < all.size() && page.size() < kNoticesPerPage; ++i)
            page.push_back(all[i]);
        call.reply(200, ojson{{"data", page}, {"total", all.size()}});
    });
    m_http.raw(kChatScriptPath, [](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        LocalHttpServer::write(responder, 200, chatScript(), {{"Content-Type", "text/javascript; charset=utf-8"}});
    });
    m_http.raw(kNoticeImagePath, [](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        const QByteArray svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"250\">"
            "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"#1565C0\"/><stop offset=\"1\" stop-color=\"#26A69A\"/></linearGradient></defs>"
            "<rect width=\"800\" height=\"250\" fill=\"url(#g)\"/>"
            "<circle cx=\"650\" cy=\"60\" r=\"120\" fill=\"#FFFFFF\" opacity=\"0.15\"/>"
            "<circle cx=\"120\" cy=\"230\" r=\"90\" fill=\"#FFFFFF\" opacity=\"0.1\"/></svg>";
        LocalHttpServer::write(responder, 200, svg, {{"Content-Type", "image/svg+xml"}});
    });
    // Like a real panel's, each method names an icon at an address of its own.
    for (const auto &method : kPaymentMethods) {
        // Copied into the handler, which runs long after this loop has ended. The path built here
        // has to match the address that getPaymentMethod puts into the record.
        const std::string payment = method["payment"].get<std::string>();
        m_http.raw(QByteArray(kPaymentIconPath) + QByteArray::fromStdString(payment) + ".svg",
                   [payment](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
                       LocalHttpServer::write(responder, 200, paymentIcon(payment), {{"Content-Type", "image/svg+xml"}});
                   });
    }
    route("/api/v1/user/order/getPaymentMethod", "GET", true, [this](Call &call) {
        // Works on a copy, since the shared list is constant and the icon addresses belong to this
        // panel's port.
        ojson methods = kPaymentMethods;
        for (auto &method : methods)
            method["icon"] = text(url(QString::fromLatin1(kPaymentIconPath) +
                                      QString::fromStdString(method["payment"].get<std::string>()) + QStringLiteral(".svg"))
                                      .toString());
        call.data(methods);
    });
    routeOrders();
    routeInvitations();
    // Registered raw because a browser opens this page without the client's sign-in; the order's
    // own pay token in the address takes its place.
    m_http.raw(kPayPath, [this](const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
        servePayPage(hit, std::move(responder));
    });
}

void DevPanel::routeInvitations() {
    // The handlers below use these constants without capturing them, which the language allows as
    // long as only their value is read. Passing one by reference, for example to std::max, would
    // need a capture.
    constexpr size_t kUnusedCodes = 5;
    constexpr qint64 kDetailPage = 10;         // a real panel's page, whatever "pageSize" asks
    constexpr qint64 kWithdrawMinimum = 10000;  // fen
    route("/api/v1/user/invite/fetch", "GET", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        // Only codes with status 0 are sent. Of the figures in "stat" the last is the account's
        // real commission balance, so it drops after a transfer; the others are fixed.
        ojson codes = ojson::array();
        for (const InviteCode &code : account.inviteCodes)
            if (code.status == 0)
                codes.push_back({{"id", code.id}, {"user_id", 1}, {"code", text(code.code)}, {"status", code.status},
                                 {"pv", 0}, {"created_at", code.createdAt}, {"updated_at", code.createdAt}});
                // With the three-tier split on, a real panel sends the pending commission as a real.
        call.data({{"codes", codes}, {"stat", ojson::array({3, 2650, 1500.0, 20, account.commissionBalance})}});
    });
    // A GET that changes data: each call adds a code, so a client that repeats the request gets
    // another one.
    route("/api/v1/user/invite/save", "GET", true, [this](Call &call) {
        Account &account = m_accounts.at(call.email);
        const auto unused = std::count_if(account.inviteCodes.begin(), account.inviteCodes.end(),
                                          [](const InviteCode &code) { return code.status == 0; });
        // The demo account starts with two unused codes, so three more can be made and the fourth
        // request is refused.
        if (size_t(unused) >= kUnusedCodes)
            return call.refuse(500, {"已达到创建数量上限", "The maximum number of creations has been reached"});
        // Codes are only ever appended, so the last one has the highest id and the next number
        // follows from it.
        const qint64 id = account.inviteCodes.empty() ? 1 : account.inviteCodes.back().id + 1;
        account.inviteCodes.push_back({id, randomHex(4).toUpper(), 0, QDateTime::currentSecsSinceEpoch()});
        call.data(true);
    });
    route("/api/v1/user/invite/details", "GET", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        // A missing, unreadable, zero or negative page counts as the first.
        const qint64 current = std::max<qint64>(1, call.param("current").toLongLong());
        ojson records = ojson::array();
        // For the demo's 23 records page 3 covers indexes 20 to 22 and page 4 is empty. The answer
        // has no total, so a client learns that it has reached the end from a short or empty page.
        for (qint64 i = (current - 1) * kDetailPage; i < qint64(account.commissions.size()) && i < current * kDetailPage; ++i) {
            const Commission &c = account.commissions[size_t(i)];
            records.push_back({{"id", c.id}, {"email", text(c.email)}, {"order_amount", c.orderAmount},
                               {"get_amount", c.amount}, {"created_at", c.createdAt}});
        }
        call.data(records);
    });
    route("/api/v1/user/transfer", "POST", true, [this](Call &call) {
        Account &account = m_accounts.at(call.email);
        // At most 15 digits, which always fit 64 bits, so the conversion cannot overflow. A sign,
        // a decimal point or an exponent is refused: a JSON 500 arrives as "500" and passes, but
        // 5.0 arrives as "5.0" and does not.
        static const QRegularExpression whole(QStringLiteral("^[0-9]{1,15}$"));
        const QString amount = call.param("transfer_amount");
        if (!whole.match(amount).hasMatch() || amount.toLongLong() < 1)
            return call.invalid("transfer_amount", {"划转金额参数有误", "The transfer amount parameter is wrong"});
        // The whole balance may be moved; only more than that is refused.
        if (amount.toLongLong() > account.commissionBalance)
            return call.refuse(500, {"推广佣金余额不足", "Insufficient commission balance"});
        // Both balances are in fen and change by the same amount in one handler, so their sum
        // stays the same.
        account.commissionBalance -= amount.toLongLong();
        account.balance += amount.toLongLong();
        call.data(true);
    });
    route("/api/v1/user/ticket/withdraw", "POST", true, [this](Call &call) {
        const Account &account = m_accounts.at(call.email);
        if (call.param("withdraw_method").isEmpty())
            return call.invalid("withdraw_method", {"提现方式不能为空", "The withdrawal method cannot be empty"});
        if (call.param("withdraw_account").isEmpty())
            return call.invalid("withdraw_account", {"提现账号不能为空", "The withdrawal account cannot be empty"});
        if (call.param("withdraw_method") != QStringLiteral("支付宝") && call.param("withdraw_method") != QStringLiteral("USDT"))
            return call.refuse(500, {"不支持的提现方式", "Unsupported withdrawal method"});
        // The demo's 12345 fen is enough, but once 2346 of it has been transferred, 9999 is left
        // and the request is refused. Nothing is deducted on success.
        if (account.commissionBalance < kWithdrawMinimum)
            return call.refuse(500, {"当前系统要求的提现门槛佣金需为：100 CNY", "The minimum commission for a withdrawal is 100 CNY"});
        call.data(true);  // a real panel opens a support ticket
    });
}

DevPanel::DevPanel() : DevPanel(Options{}) {}

// Defined here, where peers.h and v2ray_server.h are included, because destroying the unique_ptr
// members needs the complete types.
DevPanel::~DevPanel() = default;

// The demo account's link, the same that getSubscribe sends for it, for callers that want the
// subscription without signing in. The token is hex, so it can be set as a raw query.
QUrl DevPanel::subscribeUrl() const {
    QUrl link = url(QString::fromLatin1(kSubscribePath));
    link.setQuery(QStringLiteral("token=") + m_accounts.at(QString::fromLatin1(kDemoEmail)).subscribeToken);
    return link;
}

// Wraps a handler with the steps the JSON calls share. The path and method are kept as bare
// pointers for as long as the server runs, so pass string literals. The order matters: wrong
// method, total failure, parameters, sign-in, script, fixed answer, then the handler.
void DevPanel::route(const char *path, const char *method, bool needLogin, std::function<void(Call &)> handler) {
    m_http.raw(path, [this, path, method, needLogin, handler = std::move(handler)](const LocalHttpServer::Hit &hit,
                                                                            QHttpServerResponder &&responder) {
        if (hit.method != method)
            return LocalHttpServer::write(responder, 405, htmlPage(405, "Method Not Allowed"), kHtml);
        // The Call only refers to the responder, which therefore can still be moved out below for
        // a delayed answer.
        Call call{hit, responder, {}, {}};
        if (m_options.failAll)
            return call.refuse(500, kServerError);
        // The query is read first and the body inserted after it, so a name given in both places
        // has the body's value.
        for (const auto &[key, value] : QUrlQuery(hit.url).queryItems(QUrl::FullyDecoded))
            call.params.insert(key, value);
        if (!hit.body.isEmpty()) {
            // Parsing without exceptions: a body that is not JSON gives a discarded value, which
            // is no object, and so falls through to being read as a form.
            const ojson body = ojson::parse(hit.body.toStdString(), nullptr, false);
            if (body.is_object()) {
                // Strings are taken without their quotes and other values as their JSON text: 3
                // becomes "3", true becomes "true" and null becomes "null".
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
            // The last test covers a token whose account is gone; with it the handlers can use
            // m_accounts.at() freely. The refuseTokens switch makes each token look expired
            // without removing it.
            if (m_options.refuseTokens || !m_tokens.contains(token) || !m_accounts.count(m_tokens.value(token)))
                return call.refuse(403, kNotSignedIn);
            call.email = m_tokens.value(token);
        }
        // Comes after the sign-in check, so a scripted call still needs a valid token. A script
        // sees the request and may return nothing, in which case the normal answer follows.
        if (const auto script = m_options.scripts.constFind(QString::fromLatin1(hit.path)); script != m_options.scripts.cend()) {
            if (const std::optional<Options::Scripted> scripted = (*script)(hit)) {
                if (scripted->delayMs <= 0)
                    return LocalHttpServer::write(responder, scripted->status, scripted->body, kJson);
                // The responder can only be moved, so it is held by a shared pointer that the
                // timer's function can carry. Giving the panel as the timer's context means the
                // function does not run once the panel is destroyed.
                auto later = std::make_shared<QHttpServerResponder>(std::move(responder));
                QTimer::singleShot(scripted->delayMs, this, [later, scripted = *scripted] {
                    LocalHttpServer::write(*later, scripted.status, scripted.body, kJson);
                });
                // Must return here: the responder has been moved away, so neither the handler nor
                // the fallback may write to it.
                return;
            }
        }
        // A fixed status and body for the route, used when no script has answered. The handler
        // does not run, so the call changes no account or order.
        if (const auto answer = m_options.answers.constFind(QString::fromLatin1(path)); answer != m_options.answers.cend())
            return LocalHttpServer::write(responder, answer->first, answer->second, kJson);
        handler(call);
        if (!call.answered)
            call.refuse(500, kServerError);
    });
}

void DevPanel::serveSubscription(const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
    if (m_options.failAll)
        return LocalHttpServer::write(responder, 500, htmlPage(500, "Server Error"), kHtml);
    // The link is opened without a sign-in, so the token in it alone decides whose subscription is
    // served.
    const QString token = QUrlQuery(hit.url).queryItemValue(QStringLiteral("token"));
    const Account *account = nullptr;
    // Tokens are not indexed, so all accounts are searched. A request without a token is kept from
    // matching any of them.
    for (const auto &[email, candidate] : m_accounts)
        if (!token.isEmpty() && candidate.subscribeToken == token)
            account = &candidate;
    if (!account)
        return LocalHttpServer::write(responder, 403, dump(ojson{{"message", "token is error"}}), kJson);
    // A real panel serves nothing, with success, once the plan is gone.
    if (m_options.expired || planOf(*account) == 0)
        return LocalHttpServer::write(responder, 200, {}, {{"Content-Type", "text/plain; charset=utf-8"}});
    const QByteArray agent = hit.header("User-Agent").toLower();
    // A body set by a test goes out as it is, whatever program asks; only the checks above come
    // before it.
    if (m_options.linkBody)
        return LocalHttpServer::write(responder, 200, *m_options.linkBody, {{"Content-Type", "text/plain; charset=utf-8"}});
    // Programs whose User-Agent contains "meta", in any letter case, get the YAML configuration
    // below. Others get the share links as one base64 block.
    if (!agent.contains("meta"))
        return LocalHttpServer::write(responder, 200, shareLinks().toBase64(), {{"Content-Type", "text/plain; charset=utf-8"}});
    const Traffic traffic = trafficOf(*account);
    // For a new account this reads upload=1073741824; download=3221225472; total=107374182400;
    // expire= with nothing after the last sign, as no end date is given here.
    const QByteArray userInfo = "upload=" + QByteArray::number(traffic.upload) + "; download=" +
                                QByteArray::number(traffic.download) + "; total=" + QByteArray::number(traffic.total) +
                                "; expire=";
    LocalHttpServer::write(responder, 200, clashConfig(),
                           {{"Content-Type", "text/yaml; charset=utf-8"},
                            {"subscription-userinfo", userInfo},
                            {"profile-update-interval", "24"},
                            {"content-disposition", "attachment;filename*=UTF-8''Varcel%20Dev%20Panel"}});
}

// A test's own text is returned unchecked, even if it is not a list; the notice/fetch route parses
// it and passes other shapes on whole.
QByteArray DevPanel::notices() const {
    if (m_options.notices)
        return *m_options.notices;
    const std::string image = text(url(QString::fromLatin1(kNoticeImagePath)).toString());
    // Listed newest first. The route only cuts this list into pages and does not sort it, so a new
    // notice belongs at the top.
    const ojson list = ojson::array({
        {{"id", 8}, {"title", "Maintenance on Saturday"}, {"content",
          "<p>The servers in <b>Tokyo</b> and <b>Singapore</b> restart on Saturday between 02:00 and 03:00 (UTC). "
          "Connections move to the other servers by themselves; nothing needs to be done on your side.</p>"
          "<p>Questions? Write to <a href=\"mailto:support@varcel.test\">support@varcel.test</a>.</p>"},
         {"show", 1}, {"img_url", image}, {"tags", ojson::array({"Maintenance", "Servers"})},
         {"created_at", 1733011200}, {"updated_at", 1733011200}},
        {{"id", 7}, {"title", "New prices from next month"}, {"content",
          "<h5>Plans bought before the change keep their price until they end, renewals included, and every "
          "plan keeps its traffic and its number of devices; only the price of a new plan changes.</h5>"
          "<p>From next month the plans cost as below; plans bought before keep their price.</p>"
          "<table><tr><th>Plan</th><th>Month</th><th>Quarter</th><th>Year</th><th>Two years</th><th>Three years</th></tr>"
          "<tr><td><img src=\"" + image + "\" width=\"48\" height=\"15\"> Starter</td><td>15.00</td><td>42.00</td><td>150.00</td><td>280.00</td><td>400.00</td></tr>"
          "<tr><td>Pro</td><td>30.00</td><td>85.00</td><td>300.00</td><td>500.00</td><td>700.00</td></tr></table>"
          "<p>See <a href=\"https://varcel.test/pricing\">the price list</a> or "
          "<a href=\"file:///etc/passwd\">a local file</a> (which does not open).</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Prices"})},
         {"created_at", 1731196800}, {"updated_at", 1731196800}},
        // The panel pages by five: the ones below come on the second page.
        {{"id", 6}, {"title", "New servers in Frankfurt"}, {"content",
          "<p>Two new servers in <b>Frankfurt</b> carry traffic from today. Update your subscription to see them.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Servers"})},
         {"created_at", 1727740800}, {"updated_at", 1727740800}},
        {{"id", 5}, {"title", "Apps for every device"}, {"content",
          "<p>Varcel runs on Windows, macOS and Linux; the same account signs in on each.</p>"
          "<p><img src=\"" + image + "\" width=\"400\" height=\"125\"></p>"
          "<p>Each plan names how many devices may be connected at once.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Apps"})},
         {"created_at", 1722470400}, {"updated_at", 1722470400}},
        {{"id", 4}, {"title", "Traffic resets on the first"}, {"content",
          "<p>Monthly traffic starts again on the first day of each month, whatever day the plan was bought.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Plans"})},
         {"created_at", 1717200000}, {"updated_at", 1717200000}},
        {{"id", 3}, {"title", "Support hours"}, {"content",
          "<p>Our staff answer in the chat every day from 09:00 to 21:00 (UTC+8), and by "
          "<a href=\"mailto:support@varcel.test\">e-mail</a> within a day.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Support"})},
         {"created_at", 1709251200}, {"updated_at", 1709251200}},
        {{"id", 2}, {"title", "Invite friends, earn commission"}, {"content",
          "<p>Share your invitation code: every plan your friends buy earns you a commission, "
          "which you may transfer to your balance or withdraw.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array({"Invitations"})},
         {"created_at", 1704067200}, {"updated_at", 1704067200}},
        {{"id", 1}, {"title", "Welcome to Varcel"}, {"content",
          "<p>Thank you for choosing Varcel. Connect with the big button on the home screen; the chat button in its "
          "corner reaches our support staff.</p>"},
         {"show", 1}, {"img_url", nullptr}, {"tags", ojson::array()}, {"created_at", 1700000000}, {"updated_at", nullptr}},
    });
    return dump(list);
}

QByteArray DevPanel::chatScript() {
    // Stands in for the live-chat service: a small chat box that shows the data the page
    // queued and echoes what is typed. Every value is written as text, never as markup.
    return R"JS((function () {
  var queue = window.$crisp || [];
  var email = "", data = [];
  for (var i = 0; i < queue.length; i++) {
    var c = queue[i];
    if (c[0] === "set" && c[1] === "user:email") email = c[2][0];
    if (c[0] === "set" && c[1] === "session:data") data = c[2][0];
  }
  var box = document.createElement("div");
  box.id = "chatbox";
  box.style.cssText = "position:fixed;inset:0;display:flex;flex-direction:column;font-family:sans-serif;background:#fff";
  var head = document.createElement("div");
  head.style.cssText = "background:#1565C0;color:#fff;padding:12px 16px;font-weight:bold";
  head.textContent = "Varcel support (local stand-in)";
  var who = document.createElement("div");
  who.id = "chat-email";
  who.style.cssText = "padding:8px 16px;color:#333;border-bottom:1px solid #eee";
  who.textContent = email;
  var log = document.createElement("div");
  log.id = "chat-log";
  log.style.cssText = "flex:1;overflow:auto;padding:8px 16px;font-size:13px;color:#333";
  for (var j = 0; j < data.length; j++) {
    var line = document.createElement("div");
    line.textContent = data[j][0] + ": " + data[j][1];
    log.appendChild(line);
  }
  var form = document.createElement("form");
  form.style.cssText = "display:flex;border-top:1px solid #eee";
  var input = document.createElement("input");
  input.id = "chat-input";
  input.placeholder = "Type a message";
  input.style.cssText = "flex:1;border:0;padding:12px;font-size:14px";
  form.appendChild(input);
  form.addEventListener("submit", function (e) {
    e.preventDefault();
    if (!input.value) return;
    var mine = document.createElement("div");
    mine.textContent = "You: " + input.value;
    var echo = document.createElement("div");
    echo.textContent = "Support: " + input.value;
    log.appendChild(mine);
    log.appendChild(echo);
    input.value = "";
  });
  box.appendChild(head);
  box.appendChild(who);
  box.appendChild(log);
  box.appendChild(form);
  document.body.appendChild(box);
  document.title = "chat:" + email;
})();
)JS";
}

QByteArray DevPanel::bootstrapDocument() const {
    // The emergency route: the last server (the one with a login when there is one).
    ojson socks = ojson::array();
    // Without any SOCKS server the list is sent empty.
    if (!m_servers.empty()) {
        const Server &server = m_servers.back();
        // The port is a string here, unlike the numbers in the panel's other answers. The user
        // name and password are left out entirely for a server without a login.
        ojson entry{{"id", "emergency"}, {"domain", "127.0.0.1"}, {"port", std::to_string(server.port)}};
        if (!server.user.isEmpty()) {
            entry["username"] = text(server.user);
            entry["password"] = text(server.password);
        }
        entry["status"] = 0;
        socks.push_back(entry);
    }
    // The retired domain comes first with status 1 and the live one second with status 0, so a
    // client that ignored the status would try the dead address first. The live one carries the
    // port this panel really uses.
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

// Builds two texts side by side: the proxy definitions and the list of their names for the group.
// Each proxy has to appear in both under exactly the same name, or the group would refer to a
// proxy that is not defined.
QByteArray DevPanel::clashConfig() const {
    QByteArray yaml = "mixed-port: 7890\nallow-lan: false\nmode: rule\nlog-level: info\nproxies:\n";
    QByteArray names;
    if (m_v2ray) {
        yaml += QByteArray::fromStdString(m_v2ray->clashProxies());
        // clashProxies() writes the definitions and nameOf() gives the names, so the two have to
        // agree on them.
        for (const auto kind : v2ray_server::allKinds())
            names += "      - \"" + QByteArray(v2ray_server::nameOf(kind)) + "\"\n";
    }
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const Server &server = m_servers[i];
        // Counts from 1 and matches the name given to this server's answerer in the constructor,
        // so an answer can be compared with the proxy that was chosen.
        const QByteArray name = "Local SOCKS " + QByteArray::number(qulonglong(i + 1));
        yaml += "  - name: \"" + name + "\"\n    type: socks5\n    server: 127.0.0.1\n    port: " +
                QByteArray::number(server.port) + "\n    udp: false\n";
        // The values are written between quotes without escaping, which holds because the user is
        // "dev" and a number and the password is hex.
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
    // No servers means no links, which also keeps the remainder below from dividing by zero.
    // Otherwise the option sets the number, and without it there is one link per server.
    const size_t count = m_servers.empty() ? 0 : m_options.shareLinks > 0 ? size_t(m_options.shareLinks) : m_servers.size();
    for (size_t i = 0; i < count; ++i) {
        // Goes round the servers when more links are wanted than there are: five links over two
        // servers use 0, 1, 0, 1, 0 but are still named 1 to 5.
        const Server &server = m_servers[i % m_servers.size()];
        QByteArray link = "socks://";
        if (!server.user.isEmpty())
            link += QUrl::toPercentEncoding(server.user) + ':' + QUrl::toPercentEncoding(server.password) + '@';
        link += "127.0.0.1:" + QByteArray::number(server.port) + "#Local%20SOCKS%20" + QByteArray::number(qulonglong(i + 1));
        links += link + '\n';
    }
    return links;
}

namespace {

// The plan is looked up by its id for each record and not stored with the order, while the amount
// is the one fixed when the order was made. The pay token is not a parameter, so these records do
// not carry it.
ojson orderRecord(qint64 planId, const QString &tradeNo, const QString &period, qint64 totalAmount, int status,
                  qint64 createdAt, qint64 updatedAt, std::optional<qint64> paidAt) {
    return ojson{{"invite_user_id", nullptr},
                 {"plan_id", planId},
                 {"coupon_id", nullptr},
                 {"payment_id", nullptr},
                 {"type", 1},
                 {"period", period.toStdString()},
                 {"trade_no", tradeNo.toStdString()},
                 {"callback_no", nullptr},
                 {"total_amount", totalAmount},
                 {"handling_amount", nullptr},
                 {"discount_amount", nullptr},
                 {"surplus_amount", nullptr},
                 {"refund_amount", nullptr},
                 {"balance_amount", nullptr},
                 {"surplus_order_ids", nullptr},
                 {"status", status},
                 {"commission_status", 0},
                 {"commission_balance", 0},
                 {"actual_commission_balance", nullptr},
                 {"paid_at", paidAt ? ojson(*paidAt) : ojson(nullptr)},
                 {"created_at", createdAt},
                 {"updated_at", updatedAt},
                 {"plan", planById(planId)}};
}

}  // namespace

// Looks only among one account's orders, so another account's number is as unknown as a wrong one.
// The pointer leads into a vector and is valid only until an order is added to that account; do
// not keep it across the event loop.
DevPanel::Order *DevPanel::findOrder(const QString &email, const QString &tradeNo) {
    const auto account = m_accounts.find(email);
    if (account == m_accounts.end() || tradeNo.isEmpty())
        return nullptr;
    for (Order &order : account->second.orders)
        if (order.tradeNo == tradeNo)
            return &order;
    return nullptr;
}

// For the payment page, which has no signed-in account. The first match is the right one because
// newTradeNo() does not repeat numbers. The owner is handed back when the caller wants it.
DevPanel::Order *DevPanel::findOrder(const QString &tradeNo, QString *email) {
    for (auto &[owner, account] : m_accounts)
        if (Order *order = findOrder(owner, tradeNo)) {
            if (email)
                *email = owner;
            return order;
        }
    return nullptr;
}

qint64 DevPanel::demoPlanId() const { return planOf(m_accounts.at(QString::fromLatin1(kDemoEmail))); }

// Ask this and not account.planId: the no-plan switch then hides the plan of every account at once
// while the stored values stay. Zero means no plan; the catalogue starts at 1.
qint64 DevPanel::planOf(const Account &account) const { return m_options.noPlan ? 0 : account.planId; }

DevPanel::Traffic DevPanel::trafficOf(const Account &account) const {
    // Without a plan the traffic is an empty record, so the totals agree with the null plan_id
    // sent beside them.
    if (planOf(account) == 0)
        return {};
    return {account.upload, account.download, account.transferEnable};
}

DevPanel::Account DevPanel::newAccount(const QString &password) {
    // Sets the first members by position: password, uuid, subscription token. Reordering them in
    // the struct would mix them up without an error, since all are strings.
    Account account{password, randomUuid(), randomHex(16)};
    account.planId = kPlanId;
    account.transferEnable = planById(kPlanId)["transfer_enable"].get<qint64>() * kGiB;
    // A new account starts with 4 GiB of its 100 already used, so the client has some traffic to
    // show.
    account.upload = kGiB;
    account.download = 3 * kGiB;
    return account;
}

// Moves an unpaid order on its way to completed. It returns false for an unknown order or one in
// another state, so paying twice has no effect.
bool DevPanel::pay(const QString &tradeNo) {
    QString email;
    Order *order = findOrder(tradeNo, &email);
    if (!order || order->status != 0)
        return false;
    // Like a real panel: "opening" for a moment, then completed and the plan changed.
    order->status = 1;
    order->paidAt = order->updatedAt = QDateTime::currentSecsSinceEpoch();
    // The timer keeps the e-mail and the number, not the pointer, because a new order may have
    // moved the vector by then. Even with a delay of 0 it runs from the event loop, so the order
    // is still in state 1 when pay() returns.
    QTimer::singleShot(std::max(0, m_options.openingMs), this, [this, email, tradeNo] {
        Order *paid = findOrder(email, tradeNo);
        // Looked up again and checked: only an order still waiting to open is completed.
        if (!paid || paid->status != 1)
            return;
        paid->status = 3;
        paid->updatedAt = QDateTime::currentSecsSinceEpoch();
        // The bought plan is current with its traffic, none of it used yet: the expiry and
        // no-plan switches describe the plan before.
        Account &account = m_accounts.at(email);
        // The new plan replaces the old one completely: what was left of the old traffic is not
        // added to the new.
        account.planId = paid->planId;
        account.transferEnable = planById(paid->planId)["transfer_enable"].get<qint64>() * kGiB;
        account.upload = account.download = 0;
        // These switches belong to the panel, so a payment by one account clears them for the
        // others too.
        m_options.expired = false;
        m_options.noPlan = false;
    });
    return true;
}

void DevPanel::routeOrders() {
    // Captures nothing, so each route can keep its own copy after this function has returned.
    const auto recordOf = [](const Order &order) {
        return orderRecord(order.planId, order.tradeNo, order.period, order.totalAmount, order.status, order.createdAt,
                           order.updatedAt, order.paidAt);
    };
    route("/api/v1/user/order/fetch", "GET", true, [this, recordOf](Call &call) {
        ojson list = ojson::array();
        const auto &orders = m_accounts.at(call.email).orders;
        // Orders are appended as they are made, so going backwards gives the newest first without
        // sorting.
        for (auto it = orders.rbegin(); it != orders.rend(); ++it)  // newest first
            list.push_back(recordOf(*it));
        call.data(list);
    });
    route("/api/v1/user/order/detail", "GET", true, [this, recordOf](Call &call) {
        const Order *order = findOrder(call.email, call.param("trade_no"));
        if (!order)
            return call.refuse(500, kNoOrder);
        call.data(recordOf(*order));
    });
    route("/api/v1/user/order/save", "POST", true, [this](Call &call) {
        Account &account = m_accounts.at(call.email);
        // One open order at a time: an unpaid or opening one has to be cancelled or completed
        // before the next. The client can tell this refusal by its text, which comes from named
        // constants.
        for (const Order &order : account.orders)
            if (order.status == 0 || order.status == 1)
                return call.refuse(500, {kUnpaidRefusal, kUnpaidRefusalEn});
        // The flag is needed because unreadable text converts to 0 like a real zero would; without
        // a number no plan is looked up.
        bool isNumber = false;
        const qint64 planId = call.param("plan_id").toLongLong(&isNumber);
        const ojson plan = isNumber ? planById(planId) : ojson(nullptr);
        if (plan.is_null())
            return call.refuse(500, {"该订阅不存在", "This subscription does not exist"});
        // The period is the name of the plan's price member, so it also selects the price:
        // "year_price" of plan 1 costs 15000, while its "half_year_price" is null and refused. A
        // price of 0 is accepted. "reset_price" is refused even where the plan has one.
        const std::string period = text(call.param("period"));
        if (period == "reset_price" || !plan.contains(period) || plan[period].is_null())
            return call.refuse(500, {"该订阅周期无法进行购买", "This payment period cannot be purchased, please choose another period"});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Filled by position: number, pay token, plan, period, amount, state 0, created, updated,
        // not paid. The price is copied in, so the order keeps it.
        account.orders.push_back({newTradeNo(), randomHex(8), planId, call.param("period"), plan[period].get<qint64>(), 0,
                                  now, now, std::nullopt});
        call.data(text(account.orders.back().tradeNo));
    });
    route("/api/v1/user/order/cancel", "POST", true, [this](Call &call) {
        Order *order = findOrder(call.email, call.param("trade_no"));
        if (!order)
            return call.refuse(500, kNoOrder);
        // An order already paid and opening can no longer be cancelled, since the timer in pay()
        // is about to change the plan.
        if (order->status != 0)
            return call.refuse(500, {"只可以取消待支付订单", "You can only cancel pending orders"});
        order->status = 2;
        order->updatedAt = QDateTime::currentSecsSinceEpoch();
        call.data(true);
    });
    route("/api/v1/user/order/checkout", "POST", true, [this](Call &call) {
        Order *order = findOrder(call.email, call.param("trade_no"));
        if (!order || order->status != 0)
            return call.refuse(500, {"订单不存在或已支付", "Order does not exist or has been paid"});
        // A free order is paid on the spot. Type -1 tells the client that there is no page to
        // open, while type 1 below comes with an address.
        if (order->totalAmount == 0) {
            const QString tradeNo = order->tradeNo;
            pay(tradeNo);
            return call.reply(200, ojson{{"type", -1}, {"data", true}});
        }
        bool known = false;
        // The ids are compared as text, because a JSON number in the request has become text by
        // now.
        for (const auto &method : kPaymentMethods)
            known = known || QString::number(method["id"].get<int>()) == call.param("method");
        if (!known)
            return call.refuse(500, {"支付方式不可用", "Payment method is not available"});
        // Only the address is handed out here and the order stays unpaid, so checkout may be
        // called again and gives the same page. The payment itself happens when that page's button
        // is pressed.
        QUrl page = url(QString::fromLatin1(kPayPath));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("trade_no"), order->tradeNo);
        query.addQueryItem(QStringLiteral("token"), order->payToken);
        page.setQuery(query);
        if (m_options.console)
            m_options.console(QStringLiteral("Payment page of order %1: %2").arg(order->tradeNo, page.toString()));
        call.reply(200, ojson{{"type", 1}, {"data", text(page.toString())}});
    });
}

void DevPanel::servePayPage(const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
    const QUrlQuery query(hit.url);
    const QString tradeNo = query.queryItemValue(QStringLiteral("trade_no"));
    const Order *order = findOrder(tradeNo);
    // The number alone is not enough: the order's pay token has to match as well. An unknown order
    // and a wrong token give the same page.
    if (!order || order->payToken != query.queryItemValue(QStringLiteral("token")))
        return LocalHttpServer::write(responder, 404, htmlPage(404, "Not Found"), kHtml);
    // Opening the page only shows the order; the button's POST pays it. pay() changes the very
    // order this pointer refers to and adds none, so the state read below is already the new one.
    if (hit.method == "POST" && order->status == 0)
        pay(tradeNo);
    const QByteArray escaped = tradeNo.toHtmlEscaped().toUtf8();
    // States 1 and 3 both show as paid, so the page says so right after the button, before the
    // plan has opened.
    const QByteArray state = order->status == 0 ? QByteArray("Unpaid")
                             : order->status == 2 ? QByteArray("Cancelled")
                                                  : QByteArray("Paid");
    // From fen to the main unit with two decimals: 1500 becomes 15.00.
    const QByteArray amount = QByteArray::number(double(order->totalAmount) / 100.0, 'f', 2);
    QByteArray body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Pay order " + escaped +
                      "</title></head><body><h1>Order " + escaped + "</h1><p>Amount: " + amount + "</p><p>Status: " +
                      state + "</p>";
    // The form names no target, so the browser posts to the page's own address and the number and
    // token in the query go along. It disappears once the order is no longer unpaid.
    if (order->status == 0)
        body += "<form method=\"post\"><button type=\"submit\">Pay</button></form>";
    body += "</body></html>\n";
    LocalHttpServer::write(responder, 200, body, kHtml);
}

QString DevPanel::offeredVersion() const {
    const QString running = QStringLiteral(VARCEL_APP_VERSION);
    if (!m_options.offerUpdate)
        return running;
    // Takes the part before the first dot and adds one, so 2.3.1 offers 3.0.0, which is newer than
    // any release with the running major number.
    return QStringLiteral("%1.0.0").arg(running.section(QLatin1Char('.'), 0, 0).toInt() + 1);
}

// The feed has one entry in either case; without an update on offer it names the running version,
// so a client that compares versions finds nothing new.
QByteArray DevPanel::appcast() const {
    const QString version = offeredVersion();
    const QString download = QString::fromLatin1(url(QString::fromLatin1(kDownloadPath)).toEncoded());
    // Both values are filled in by a single arg() call, so a percent sign inside the address is
    // not taken for another placeholder, as it could be with two calls in a row.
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
