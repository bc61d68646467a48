#include "core/router/app_routes.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString kViews = QStringLiteral("qrc:/qt/qml/Varcel/src/");
QString view(const char *file) { return kViews + QString::fromLatin1(file); }

// Until a screen lands, its route shows a plain page with its name.
const QString kPlaceholder = view("core/router/PlaceholderPage.qml");

RouteDefinition shellChild(const char *path, const char *name, PageKind kind, const char *parent = "",
                           QList<RouteParam> params = {}) {
    return RouteDefinition{QString::fromLatin1(path), QString::fromLatin1(name), kind, true,
                           QString::fromLatin1(parent), kPlaceholder, std::move(params)};
}

RouteDefinition top(const char *path, const char *name, QString page) {
    return RouteDefinition{QString::fromLatin1(path), QString::fromLatin1(name), PageKind::fullScreen, false, {},
                           std::move(page), {}};
}

QList<RouteDefinition> makeTable() {
    using T = RouteParam::Type;
    QList<RouteDefinition> table{
        RouteDefinition{{}, {}, PageKind::shell, false, {}, view("features/shell/ShellPage.qml"), {}},
        shellChild("/index", "Index", PageKind::noTransition),
        shellChild("/index/proxies-list", "Proxies page", PageKind::fullScreen, "/index"),
        shellChild("/subscription", "Subscription page", PageKind::fullScreen),
        shellChild("/subscription/subscription-details", "Subscription Detail page", PageKind::noTransition,
                   "/subscription", {{"id", "id", T::integer, true}}),
        shellChild("/subscription/user-order-details", "User Order Detail page", PageKind::noTransition,
                   "/subscription", {{"trade-no", "tradeNo", T::text, true}}),
        shellChild("/notice", "Notice page", PageKind::fullScreen),
        shellChild("/notice/notice-details", "Notice detail page", PageKind::fullScreen, "/notice",
                   {{"notice-title", "noticeTitle", T::text},
                    {"notice-content", "noticeContent", T::text},
                    {"notice-image", "noticeImage", T::text},
                    {"publish-date", "publishDate", T::integer},
                    {"tags", "tags", T::textList}}),
        shellChild("/order", "User Order page", PageKind::fullScreen),
        shellChild("/setting", "User Setting page", PageKind::fullScreen),
        shellChild("/changePassword", "Change Password", PageKind::fullScreen),
        shellChild("/recommend", "Recommend  page", PageKind::fullScreen),
        shellChild("/online-customer-support", "Online Customer Support", PageKind::fullScreen),
        shellChild("/user-terms", "UserTerms Page ", PageKind::fullScreen),
        shellChild("/service-terms", "ServiceTerms Page ", PageKind::fullScreen),
        shellChild("/proxies", "Proxies", PageKind::noTransition),
        top("/login", "Login", view("features/panel/auth/LoginPage.qml")),
        top("/register", "Register", view("features/panel/register/RegisterPage.qml")),
        top("/forgot", "Forgot", view("features/panel/forgot/ForgotPasswordPage.qml")),
        top("/intro", "Intro", view("features/intro/IntroPage.qml")),
    };
    for (auto &route : table) {
        if (route.path == QStringLiteral("/index"))
            route.page = view("features/home/IndexPage.qml");
        if (route.path == QStringLiteral("/proxies"))
            route.page = view("features/proxy/ProxiesOverviewPage.qml");
        if (route.path == QStringLiteral("/index/proxies-list"))
            route.page = view("features/proxy/ProxiesPage.qml");
        if (route.path == QStringLiteral("/subscription"))
            route.page = view("features/panel/plan/SubscriptionPage.qml");
        if (route.path == QStringLiteral("/subscription/subscription-details"))
            route.page = view("features/panel/plan/SubscriptionDetailsPage.qml");
        if (route.path == QStringLiteral("/order"))
            route.page = view("features/panel/order/UserOrderPage.qml");
        if (route.path == QStringLiteral("/subscription/user-order-details"))
            route.page = view("features/panel/order/UserOrderDetailsPage.qml");
        if (route.path == QStringLiteral("/recommend"))
            route.page = view("features/panel/recommend/RecommendPage.qml");
        if (route.path == QStringLiteral("/notice"))
            route.page = view("features/panel/notice/NoticePage.qml");
        if (route.path == QStringLiteral("/notice/notice-details"))
            route.page = view("features/panel/notice/NoticeDetailsPage.qml");
        if (route.path == QStringLiteral("/online-customer-support"))
            route.page = view("features/panel/support/CustomerServicePage.qml");
        if (route.path == QStringLiteral("/user-terms"))
            route.page = view("features/panel/terms/UserTermsPage.qml");
        if (route.path == QStringLiteral("/service-terms"))
            route.page = view("features/panel/terms/ServiceTermsPage.qml");
        if (route.path == QStringLiteral("/setting"))
            route.page = view("features/settings/UserSettingPage.qml");
        if (route.path == QStringLiteral("/changePassword"))
            route.page = view("features/panel/account/ChangePasswordPage.qml");
    }
    return table;
}

std::optional<qint64> decimal(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

}  // namespace

namespace Routes {

const QList<RouteDefinition> &table() {
    static const QList<RouteDefinition> routes = makeTable();
    return routes;
}

const RouteDefinition &shell() { return table().first(); }

const RouteDefinition &notFound() {
    static const RouteDefinition page{{}, QStringLiteral("Not Found"), PageKind::noTransition, false, {},
                                      view("core/router/NotFoundPage.qml"), {}};
    return page;
}

const RouteDefinition *byPath(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    for (const auto &route : table())
        if (route.path == path)
            return &route;
    return nullptr;
}

QString pathOf(const QString &location) {
    const qsizetype query = location.indexOf(u'?');
    return query < 0 ? location : location.left(query);
}

QString location(const QString &path, const QVariantMap &params) {
    const RouteDefinition *route = byPath(path);
    QUrlQuery query;
    for (const auto &param : route ? route->params : QList<RouteParam>()) {
        const auto value = params.constFind(param.field);
        if (value == params.cend())
            continue;
        if (param.type == RouteParam::Type::textList) {
            for (const QString &item : value->toStringList())
                query.addQueryItem(param.query, QString::fromUtf8(QUrl::toPercentEncoding(item)));
        } else if (param.type == RouteParam::Type::integer) {
            query.addQueryItem(param.query, QString::number(value->toLongLong()));
        } else {
            query.addQueryItem(param.query, QString::fromUtf8(QUrl::toPercentEncoding(value->toString())));
        }
    }
    if (query.isEmpty())
        return path;
    return path + u'?' + query.toString(QUrl::FullyEncoded);
}

std::optional<Match> match(const QString &location) {
    const qsizetype mark = location.indexOf(u'?');
    const RouteDefinition *route = byPath(mark < 0 ? location : location.left(mark));
    if (!route || route->kind == PageKind::shell)
        return std::nullopt;
    const QUrlQuery query(mark < 0 ? QString() : location.mid(mark + 1));
    Match found{route, {}};
    for (const auto &param : route->params) {
        const QStringList values = query.allQueryItemValues(param.query, QUrl::FullyDecoded);
        if (values.isEmpty()) {
            if (param.required)
                return std::nullopt;
            continue;
        }
        switch (param.type) {
        case RouteParam::Type::integer: {
            const auto number = decimal(values.first());
            if (!number)
                return std::nullopt;
            found.params.insert(param.field, *number);
            break;
        }
        case RouteParam::Type::text:
            found.params.insert(param.field, values.first());
            break;
        case RouteParam::Type::textList:
            found.params.insert(param.field, values);
            break;
        }
    }
    return found;
}

const QStringList &tabLocations() {
    static const QStringList locations{IndexRoute::location(),        SubscriptionPageRoute::location(),
                                       NoticePageRoute::location(),   UserOrderPageRoute::location(),
                                       UserSettingRoute::location(),  ChangePasswordPageRoute::location(),
                                       RecommendPageRoute::location()};
    return locations;
}

}  // namespace Routes

namespace {
const QString kSubscriptionDetails = QStringLiteral("/subscription/subscription-details");
const QString kUserOrderDetails = QStringLiteral("/subscription/user-order-details");
const QString kNoticeDetails = QStringLiteral("/notice/notice-details");

std::optional<QVariantMap> paramsAt(const QString &location, const QString &path) {
    auto found = Routes::match(location);
    if (!found || found->route->path != path)
        return std::nullopt;
    return found->params;
}

template <class T>
void putOptional(QVariantMap &params, const char *field, const std::optional<T> &value) {
    if (value)
        params.insert(QString::fromLatin1(field), *value);
}

template <class T>
std::optional<T> takeOptional(const QVariantMap &params, const char *field) {
    const auto value = params.constFind(QString::fromLatin1(field));
    if (value == params.cend())
        return std::nullopt;
    return value->value<T>();
}
}  // namespace

QString SubscriptionDetailsRoute::location() const {
    return Routes::location(kSubscriptionDetails, {{QStringLiteral("id"), id}});
}

std::optional<SubscriptionDetailsRoute> SubscriptionDetailsRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, kSubscriptionDetails);
    if (!params)
        return std::nullopt;
    return SubscriptionDetailsRoute{params->value(QStringLiteral("id")).toLongLong()};
}

QString UserOrderDetailsRoute::location() const {
    return Routes::location(kUserOrderDetails, {{QStringLiteral("tradeNo"), tradeNo}});
}

std::optional<UserOrderDetailsRoute> UserOrderDetailsRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, kUserOrderDetails);
    if (!params)
        return std::nullopt;
    return UserOrderDetailsRoute{params->value(QStringLiteral("tradeNo")).toString()};
}

QString NoticeDetailPageRoute::location() const {
    QVariantMap params;
    putOptional(params, "noticeTitle", noticeTitle);
    putOptional(params, "noticeContent", noticeContent);
    putOptional(params, "noticeImage", noticeImage);
    putOptional(params, "publishDate", publishDate);
    if (!tags.isEmpty())
        params.insert(QStringLiteral("tags"), tags);
    return Routes::location(kNoticeDetails, params);
}

std::optional<NoticeDetailPageRoute> NoticeDetailPageRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, kNoticeDetails);
    if (!params)
        return std::nullopt;
    return NoticeDetailPageRoute{takeOptional<QString>(*params, "noticeTitle"),
                                 takeOptional<QString>(*params, "noticeContent"),
                                 takeOptional<QString>(*params, "noticeImage"),
                                 takeOptional<qint64>(*params, "publishDate"),
                                 params->value(QStringLiteral("tags")).toStringList()};
}
