#include "core/router/app_routes.h"

#include "view_modules.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

QString view(const char *file) { return Routes::viewUrl(QString::fromLatin1(file)); }

// A page inside the navigation shell; `parent` names the route whose page lies below it.
RouteDefinition inShell(const char *key, const char *path, const char *name, PageKind kind, const char *page,
                        const char *parent = "", QList<RouteParam> params = {}) {
    return RouteDefinition{QString::fromLatin1(key), QString::fromLatin1(path), QString::fromLatin1(name), kind,
                           true, QString::fromLatin1(parent), view(page), std::move(params)};
}

RouteDefinition topLevel(const char *key, const char *path, const char *name, const char *page) {
    return RouteDefinition{QString::fromLatin1(key), QString::fromLatin1(path), QString::fromLatin1(name),
                           PageKind::fullScreen, false, {}, view(page), {}};
}

// One row per page: its key, path, page name, transition, parent and view.
QList<RouteDefinition> makeTable() {
    using T = RouteParam::Type;
    using K = PageKind;
    return {
        RouteDefinition{{}, {}, {}, K::shell, false, {}, view("shell/navigation/ShellPage.qml"), {}},
        inShell("index", "/index", "Index", K::noTransition, "shell/home/IndexPage.qml"),
        inShell("proxiesPage", "/index/proxies-list", "Proxies page", K::fullScreen, "engine/proxy/ProxiesPage.qml",
                "index"),
        inShell("subscriptionPage", "/subscription", "Subscription page", K::fullScreen,
                "panel/plan/SubscriptionPage.qml"),
        inShell("subscriptionDetails", "/subscription/subscription-details", "Subscription Detail page",
                K::noTransition, "panel/plan/SubscriptionDetailsPage.qml", "subscriptionPage",
                {{"id", "id", T::integer, true}}),
        inShell("userOrderDetails", "/subscription/user-order-details", "User Order Detail page", K::noTransition,
                "panel/order/UserOrderDetailsPage.qml", "subscriptionPage",
                {{"trade-no", "tradeNo", T::text, true}}),
        inShell("noticePage", "/notice", "Notice page", K::fullScreen, "panel/notice/NoticePage.qml"),
        inShell("noticeDetailPage", "/notice/notice-details", "Notice detail page", K::fullScreen,
                "panel/notice/NoticeDetailsPage.qml", "noticePage",
                {{"notice-title", "noticeTitle", T::text},
                 {"notice-content", "noticeContent", T::text},
                 {"notice-image", "noticeImage", T::text},
                 {"publish-date", "publishDate", T::integer},
                 {"tags", "tags", T::textList}}),
        inShell("userOrderPage", "/order", "User Order page", K::fullScreen, "panel/order/UserOrderPage.qml"),
        inShell("userSetting", "/setting", "User Setting page", K::fullScreen, "shell/settings/UserSettingPage.qml"),
        inShell("changePasswordPage", "/changePassword", "Change Password", K::fullScreen,
                "panel/account/ChangePasswordPage.qml"),
        inShell("recommendPage", "/recommend", "Recommend  page", K::fullScreen,
                "panel/recommend/RecommendPage.qml"),
        inShell("customerServicePage", "/online-customer-support", "Online Customer Support", K::fullScreen,
                "panel/support/CustomerServicePage.qml"),
        inShell("userTermsPage", "/user-terms", "UserTerms Page ", K::fullScreen,
                "panel/terms/UserTermsPage.qml"),
        inShell("serviceTermsPage", "/service-terms", "ServiceTerms Page ", K::fullScreen,
                "panel/terms/ServiceTermsPage.qml"),
        inShell("proxies", "/proxies", "Proxies", K::noTransition, "engine/proxy/ProxiesOverviewPage.qml"),
        topLevel("login", "/login", "Login", "panel/auth/LoginPage.qml"),
        topLevel("register", "/register", "Register", "panel/register/RegisterPage.qml"),
        topLevel("forgot", "/forgot", "Forgot", "panel/forgot/ForgotPasswordPage.qml"),
        topLevel("intro", "/intro", "Intro", "shell/intro/IntroPage.qml"),
    };
}

std::optional<qint64> decimal(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

}  // namespace

namespace Routes {

QString viewUrl(QStringView path) {
    for (const ViewModuleFolder &entry : kViewModuleFolders)
        if (path.startsWith(QLatin1String(entry.folder)))
            return QStringLiteral("qrc:/qt/qml/").append(QLatin1String(entry.moduleRoot)).append(path);
    return {};
}

const QList<RouteDefinition> &table() {
    static const QList<RouteDefinition> routes = makeTable();
    return routes;
}

const RouteDefinition &shell() { return table().first(); }

const RouteDefinition &notFound() {
    static const RouteDefinition page{{}, {}, QStringLiteral("Not Found"), PageKind::noTransition, false, {},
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

const RouteDefinition *byKey(const QString &key) {
    if (key.isEmpty())
        return nullptr;
    for (const auto &route : table())
        if (route.key == key)
            return &route;
    return nullptr;
}

QString pathAt(const char *key) {
    const RouteDefinition *route = byKey(QLatin1String(key));
    Q_ASSERT_X(route, "Routes::pathAt", key);
    return route ? route->path : QString();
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
std::optional<QVariantMap> paramsAt(const QString &location, const char *key) {
    auto found = Routes::match(location);
    if (!found || found->route->key != QLatin1String(key))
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
    return Routes::location(Routes::pathAt(SubscriptionDetailsRoute::key), {{QStringLiteral("id"), id}});
}

std::optional<SubscriptionDetailsRoute> SubscriptionDetailsRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, SubscriptionDetailsRoute::key);
    if (!params)
        return std::nullopt;
    return SubscriptionDetailsRoute{params->value(QStringLiteral("id")).toLongLong()};
}

QString UserOrderDetailsRoute::location() const {
    return Routes::location(Routes::pathAt(UserOrderDetailsRoute::key), {{QStringLiteral("tradeNo"), tradeNo}});
}

std::optional<UserOrderDetailsRoute> UserOrderDetailsRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, UserOrderDetailsRoute::key);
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
    return Routes::location(Routes::pathAt(NoticeDetailPageRoute::key), params);
}

std::optional<NoticeDetailPageRoute> NoticeDetailPageRoute::fromLocation(const QString &location) {
    const auto params = paramsAt(location, NoticeDetailPageRoute::key);
    if (!params)
        return std::nullopt;
    return NoticeDetailPageRoute{takeOptional<QString>(*params, "noticeTitle"),
                                 takeOptional<QString>(*params, "noticeContent"),
                                 takeOptional<QString>(*params, "noticeImage"),
                                 takeOptional<qint64>(*params, "publishDate"),
                                 params->value(QStringLiteral("tags")).toStringList()};
}
