// dev_panel: a local panel on 127.0.0.1 to run the whole client against on one machine.

#include "support/dev_panel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {
QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

bool readPort(const QString &value, quint16 &port) {
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok || number > 65535)
        return false;
    port = quint16(number);
    return true;
}
}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dev_panel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A local panel on 127.0.0.1 with one demo account, its subscription and SOCKS5 servers that carry "
        "connections to this machine's own addresses and answer every other destination themselves."));
    parser.addHelpOption();
    const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("Port of the panel, 0 for any free one (default 7001)."),
                                  QStringLiteral("port"), QStringLiteral("7001"));
    const QCommandLineOption socksPort({QStringLiteral("socks-port")},
                                       QStringLiteral("Port of the first SOCKS5 server, the next ones follow (default 7101)."),
                                       QStringLiteral("port"), QStringLiteral("7101"));
    const QCommandLineOption servers({QStringLiteral("servers")}, QStringLiteral("Number of SOCKS5 servers, 0 to 16 (default 2)."),
                                     QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption serverAuth({QStringLiteral("server-auth")},
                                        QStringLiteral("Which servers ask for a user and password: none, one (the last) or all (default one)."),
                                        QStringLiteral("form"), QStringLiteral("one"));
    const QCommandLineOption expired({QStringLiteral("expired")}, QStringLiteral("The account's plan has expired."));
    const QCommandLineOption noPlan({QStringLiteral("no-plan")}, QStringLiteral("The account has no plan."));
    const QCommandLineOption refuseTokens({QStringLiteral("refuse-tokens")}, QStringLiteral("Every token is refused."));
    const QCommandLineOption failAll({QStringLiteral("fail-all")}, QStringLiteral("Every call is answered 500."));
    const QCommandLineOption noBootstrap({QStringLiteral("no-bootstrap")}, QStringLiteral("No bootstrap document."));
    const QCommandLineOption v2ray({QStringLiteral("v2ray")},
                                   QStringLiteral("Also serve Shadowsocks, VMess, VLESS and Trojan servers, listed first (needs v2ray)."));
    const QCommandLineOption offerUpdate({QStringLiteral("offer-update")},
                                         QStringLiteral("The update feed (/appcast.xml) offers a newer version."));
    parser.addOptions({port, socksPort, servers, serverAuth, expired, noPlan, refuseTokens, failAll, noBootstrap, v2ray,
                       offerUpdate});

    const auto usage = [&parser](const QString &problem) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        return 2;
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first());

    DevPanel::Options options;
    if (!readPort(parser.value(port), options.port))
        return usage(QStringLiteral("Not a port: ") + parser.value(port));
    if (!readPort(parser.value(socksPort), options.socksPort))
        return usage(QStringLiteral("Not a port: ") + parser.value(socksPort));
    bool ok = false;
    options.servers = parser.value(servers).toInt(&ok);
    if (!ok || options.servers < 0 || options.servers > 16)
        return usage(QStringLiteral("Not a number of servers from 0 to 16: ") + parser.value(servers));
    const QString form = parser.value(serverAuth);
    if (form == QLatin1String("none"))
        options.serverAuth = DevPanel::ServerAuth::none;
    else if (form == QLatin1String("one"))
        options.serverAuth = DevPanel::ServerAuth::one;
    else if (form == QLatin1String("all"))
        options.serverAuth = DevPanel::ServerAuth::all;
    else
        return usage(QStringLiteral("Not a server form (none, one, all): ") + form);
    options.expired = parser.isSet(expired);
    options.noPlan = parser.isSet(noPlan);
    options.refuseTokens = parser.isSet(refuseTokens);
    options.failAll = parser.isSet(failAll);
    options.noBootstrap = parser.isSet(noBootstrap);
    options.v2ray = parser.isSet(v2ray);
    options.offerUpdate = parser.isSet(offerUpdate);
    options.console = [](const QString &line) { out() << line << Qt::endl; };

    std::unique_ptr<DevPanel> panel;
    try {
        panel = std::make_unique<DevPanel>(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "dev_panel: %s\n", error.what());
        return 1;
    }

    out() << "Local panel: " << panel->url().toString() << Qt::endl;
    out() << "Bootstrap document (API_BASE_URL): " << panel->bootstrapUrl().toString() << Qt::endl;
    out() << "Demo account: " << DevPanel::kDemoEmail << " / " << DevPanel::kDemoPassword << Qt::endl;
    for (const auto &server : panel->servers())
        out() << "SOCKS5 server: 127.0.0.1:" << server.port
              << (server.user.isEmpty() ? " (no login)" : " (with user and password)") << Qt::endl;
    out() << "Update feed (APP_CAST_URL): " << panel->url(QString::fromLatin1(DevPanel::kAppcastPath)).toString() << " offers "
          << panel->offeredVersion() << Qt::endl;
    out() << "E-mail codes appear here. Ctrl+C ends it." << Qt::endl;
    return app.exec();
}
