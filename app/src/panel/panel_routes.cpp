/*
 * Builds the Panel layer's rows of the route table and converts the routes that carry parameters
 * to and from location strings. A row and its route struct share one key: location() looks the
 * path up by that key, and fromLocation() uses it to read the parameters back. The parameter names
 * written by location(), read by fromLocation() and given second in a row's parameter list have to
 * agree, or a value is lost on the way.
 */
#include "panel/panel_routes.h"

// Rows inside the shell may name a parent by its key, as the two details pages under
// "/subscription" and the one under "/notice" do. Login, register and forgot are top-level rows,
// with neither page kind nor parent.
QList<RouteDefinition> PanelRoutes::pages() {
    using T = RouteParam::Type;
    using K = PageKind;
    // Each parameter is listed with two names: "trade-no" is the hyphenated one, while "tradeNo"
    // is the one the route structs use in their maps. Renaming the second means changing
    // location() and fromLocation() too.
    return {
        Routes::inShell(SubscriptionPageRoute::key, "/subscription", "Subscription page", K::fullScreen,
                        "panel/plan/SubscriptionPage.qml"),
        Routes::inShell(SubscriptionDetailsRoute::key, "/subscription/subscription-details", "Subscription Detail page",
                        K::noTransition, "panel/plan/SubscriptionDetailsPage.qml", SubscriptionPageRoute::key,
                        {{"id", "id", T::integer, true}}),
        Routes::inShell(UserOrderDetailsRoute::key, "/subscription/user-order-details", "User Order Detail page",
                        K::noTransition, "panel/order/UserOrderDetailsPage.qml", SubscriptionPageRoute::key,
                        {{"trade-no", "tradeNo", T::text, true}}),
        Routes::inShell(NoticePageRoute::key, "/notice", "Notice page", K::fullScreen, "panel/notice/NoticePage.qml"),
        Routes::inShell(NoticeDetailPageRoute::key, "/notice/notice-details", "Notice detail page", K::fullScreen,
                        "panel/notice/NoticeDetailsPage.qml", NoticePageRoute::key,
                        {{"notice-title", "noticeTitle", T::text},
                         {"notice-content", "noticeContent", T::text},
                         {"notice-image", "noticeImage", T::text},
                         {"publish-date", "publishDate", T::integer},
                         {"tags", "tags", T::textList}}),
        Routes::inShell(UserOrderPageRoute::key, "/order", "User Order page", K::fullScreen,
                        "panel/order/UserOrderPage.qml"),
        Routes::inShell(ChangePasswordPageRoute::key, "/changePassword", "Change Password", K::fullScreen,
                        "panel/account/ChangePasswordPage.qml"),
        Routes::inShell(RecommendPageRoute::key, "/recommend", "Recommend  page", K::fullScreen,
                        "panel/recommend/RecommendPage.qml"),
        Routes::inShell(CustomerServicePageRoute::key, "/online-customer-support", "Online Customer Support",
                        K::fullScreen, "panel/support/CustomerServicePage.qml"),
        Routes::inShell(UserTermsPageRoute::key, "/user-terms", "UserTerms Page ", K::fullScreen,
                        "panel/terms/UserTermsPage.qml"),
        Routes::inShell(ServiceTermsPageRoute::key, "/service-terms", "ServiceTerms Page ", K::fullScreen,
                        "panel/terms/ServiceTermsPage.qml"),
        Routes::topLevel(LoginRoute::key, "/login", "Login", "panel/auth/LoginPage.qml"),
        Routes::topLevel(RegisterRoute::key, "/register", "Register", "panel/register/RegisterPage.qml"),
        Routes::topLevel(ForgotRoute::key, "/forgot", "Forgot", "panel/forgot/ForgotPasswordPage.qml"),
    };
}

namespace {
// Leaves an unset value out of the map altogether, so that takeOptional finds no entry and gives
// nullopt back instead of an empty text or a zero.
template <class T>
void putOptional(QVariantMap &params, const char *field, const std::optional<T> &value) {
    // This tests whether a value is present, not what it is: a publishDate of 0 is still written.
    if (value)
        params.insert(QString::fromLatin1(field), *value);
}

// The counterpart of putOptional: T has to be named by the caller, since it appears only in the
// return type.
template <class T>
std::optional<T> takeOptional(const QVariantMap &params, const char *field) {
    const auto value = params.constFind(QString::fromLatin1(field));
    // An absent key gives nullopt. A key that is present but cannot be converted to T gives a
    // default T instead, such as 0 for a qint64.
    if (value == params.cend())
        return std::nullopt;
    return value->value<T>();
}
}  // namespace

// The path comes from the route table, so the row in pages() is the one place where it is spelled.
QString SubscriptionDetailsRoute::location() const {
    return Routes::location(Routes::pathAt(SubscriptionDetailsRoute::key), {{QStringLiteral("id"), id}});
}

// Gives nullopt when paramsAt yields no parameters for this key, so callers can try a location
// against several route types.
std::optional<SubscriptionDetailsRoute> SubscriptionDetailsRoute::fromLocation(const QString &location) {
    const auto params = Routes::paramsAt(location, SubscriptionDetailsRoute::key);
    if (!params)
        return std::nullopt;
    // toLongLong gives 0 for a text that is no number, which equals the default id.
    return SubscriptionDetailsRoute{params->value(QStringLiteral("id")).toLongLong()};
}

QString UserOrderDetailsRoute::location() const {
    return Routes::location(Routes::pathAt(UserOrderDetailsRoute::key), {{QStringLiteral("tradeNo"), tradeNo}});
}

// Works as the subscription details do, but the trade number stays text and is not parsed as a
// number.
std::optional<UserOrderDetailsRoute> UserOrderDetailsRoute::fromLocation(const QString &location) {
    const auto params = Routes::paramsAt(location, UserOrderDetailsRoute::key);
    if (!params)
        return std::nullopt;
    return UserOrderDetailsRoute{params->value(QStringLiteral("tradeNo")).toString()};
}

// Writes only the fields that are set; a notice with just a title gives a map with the single
// entry "noticeTitle".
QString NoticeDetailPageRoute::location() const {
    QVariantMap params;
    putOptional(params, "noticeTitle", noticeTitle);
    putOptional(params, "noticeContent", noticeContent);
    putOptional(params, "noticeImage", noticeImage);
    putOptional(params, "publishDate", publishDate);
    // An empty list is left out, and fromLocation reads the missing entry back as an empty list,
    // so the two routes still compare equal.
    if (!tags.isEmpty())
        params.insert(QStringLiteral("tags"), tags);
    return Routes::location(Routes::pathAt(NoticeDetailPageRoute::key), params);
}

// The values are given in the order the struct declares its fields, because the aggregate is
// filled by position. Three neighbours are optional texts, so swapping them would still compile.
std::optional<NoticeDetailPageRoute> NoticeDetailPageRoute::fromLocation(const QString &location) {
    const auto params = Routes::paramsAt(location, NoticeDetailPageRoute::key);
    if (!params)
        return std::nullopt;
    return NoticeDetailPageRoute{takeOptional<QString>(*params, "noticeTitle"),
                                 takeOptional<QString>(*params, "noticeContent"),
                                 takeOptional<QString>(*params, "noticeImage"),
                                 takeOptional<qint64>(*params, "publishDate"),
                                 params->value(QStringLiteral("tags")).toStringList()};
}
