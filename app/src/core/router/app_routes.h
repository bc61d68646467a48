#pragma once

// The client's locations: the route table, the typed routes that build their location texts,
// and parsing a location back. A location is a route's full path and, when at least one
// parameter is present, a query of the present parameters in table order (integers in
// decimal, texts query-encoded, each tag its own "tags" entry).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

enum class PageKind {
    fullScreen,    // slides in
    noTransition,  // shown and removed at once
    shell,         // the navigation shell around its child pages
};

struct RouteParam {
    enum class Type { integer, text, textList };
    QString query;  // the query key
    QString field;  // the name views read it by in their routeParams
    Type type;
    bool required = false;
};

struct RouteDefinition {
    QString key;   // what code and views name the route by (Routes.<key> in QML); empty for the shell
    QString path;  // full path; empty for the shell
    QString name;  // also the page's name
    PageKind kind;
    bool inShell = false;      // shown in the shell's navigator
    QString parent;            // a shell child's parent route (its key), whose page lies below it
    QString page;              // the QML view shown for it
    QList<RouteParam> params;  // in location order
};

namespace Routes {
// The resource URL of a view given by its path from app/src ("engine/proxy/ProxiesPage.qml"):
// each layer's views lie in that layer's QML module. Empty for a folder of no layer.
QString viewUrl(QStringView path);
// Every route of the table, the shell first; a route's parent comes before its children.
const QList<RouteDefinition> &table();
const RouteDefinition &shell();
// The page of a location that matches no route or carries malformed parameters.
const RouteDefinition &notFound();
const RouteDefinition *byPath(const QString &path);
const RouteDefinition *byKey(const QString &key);
// The path of the route with this key (one of the table's).
QString pathAt(const char *key);

// The path of a location text, without its query.
QString pathOf(const QString &location);

struct Match {
    const RouteDefinition *route = nullptr;
    QVariantMap params;  // by field; absent parameters are left out
};
// The location of the route at `path` with these parameters (by field).
QString location(const QString &path, const QVariantMap &params);

// Nothing for an unknown path, a required parameter missing or a number that is no decimal integer.
std::optional<Match> match(const QString &location);

// The rail's locations, in rail order.
const QStringList &tabLocations();
}  // namespace Routes

// A route without parameters: its location is its path. Each typed route names its row of the
// table by key.
#define VARCEL_PLAIN_ROUTE(Name, Key)                                  \
    struct Name {                                                      \
        static constexpr const char *key = Key;                        \
        static QString location() { return Routes::pathAt(key); }      \
        bool operator==(const Name &) const = default;                 \
    };

VARCEL_PLAIN_ROUTE(IndexRoute, "index")
VARCEL_PLAIN_ROUTE(ProxiesPageRoute, "proxiesPage")
VARCEL_PLAIN_ROUTE(SubscriptionPageRoute, "subscriptionPage")
VARCEL_PLAIN_ROUTE(NoticePageRoute, "noticePage")
VARCEL_PLAIN_ROUTE(UserOrderPageRoute, "userOrderPage")
VARCEL_PLAIN_ROUTE(UserSettingRoute, "userSetting")
VARCEL_PLAIN_ROUTE(ChangePasswordPageRoute, "changePasswordPage")
VARCEL_PLAIN_ROUTE(RecommendPageRoute, "recommendPage")
VARCEL_PLAIN_ROUTE(CustomerServicePageRoute, "customerServicePage")
VARCEL_PLAIN_ROUTE(UserTermsPageRoute, "userTermsPage")
VARCEL_PLAIN_ROUTE(ServiceTermsPageRoute, "serviceTermsPage")
VARCEL_PLAIN_ROUTE(ProxiesRoute, "proxies")
VARCEL_PLAIN_ROUTE(LoginRoute, "login")
VARCEL_PLAIN_ROUTE(RegisterRoute, "register")
VARCEL_PLAIN_ROUTE(ForgotRoute, "forgot")
VARCEL_PLAIN_ROUTE(IntroRoute, "intro")
#undef VARCEL_PLAIN_ROUTE

struct SubscriptionDetailsRoute {
    static constexpr const char *key = "subscriptionDetails";
    qint64 id = 0;
    QString location() const;
    static std::optional<SubscriptionDetailsRoute> fromLocation(const QString &location);
    bool operator==(const SubscriptionDetailsRoute &) const = default;
};

struct UserOrderDetailsRoute {
    static constexpr const char *key = "userOrderDetails";
    QString tradeNo;
    QString location() const;
    static std::optional<UserOrderDetailsRoute> fromLocation(const QString &location);
    bool operator==(const UserOrderDetailsRoute &) const = default;
};

struct NoticeDetailPageRoute {
    static constexpr const char *key = "noticeDetailPage";
    std::optional<QString> noticeTitle;
    std::optional<QString> noticeContent;
    std::optional<QString> noticeImage;
    std::optional<qint64> publishDate;
    QStringList tags;
    QString location() const;
    static std::optional<NoticeDetailPageRoute> fromLocation(const QString &location);
    bool operator==(const NoticeDetailPageRoute &) const = default;
};
