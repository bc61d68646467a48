/*
 * Plain routes are declared through a macro from a type name and a key, while the three pages with
 * parameters have structs written out by hand. Each such struct pairs location(), which turns its
 * fields into a string, with a static fromLocation(), which gives nullopt when the string yields
 * no parameters for its key. The keys also identify the rows that pages() returns.
 */
#pragma once

// The Panel layer's pages: signing in, the store, orders, notices, the account, invitations,
// support and the terms, with their rows of the route table and their typed routes.

#include "core/router/app_routes.h"

VARCEL_PLAIN_ROUTE(SubscriptionPageRoute, "subscriptionPage")
VARCEL_PLAIN_ROUTE(NoticePageRoute, "noticePage")
VARCEL_PLAIN_ROUTE(UserOrderPageRoute, "userOrderPage")
VARCEL_PLAIN_ROUTE(ChangePasswordPageRoute, "changePasswordPage")
VARCEL_PLAIN_ROUTE(RecommendPageRoute, "recommendPage")
VARCEL_PLAIN_ROUTE(CustomerServicePageRoute, "customerServicePage")
VARCEL_PLAIN_ROUTE(UserTermsPageRoute, "userTermsPage")
VARCEL_PLAIN_ROUTE(ServiceTermsPageRoute, "serviceTermsPage")
VARCEL_PLAIN_ROUTE(LoginRoute, "login")
VARCEL_PLAIN_ROUTE(RegisterRoute, "register")
VARCEL_PLAIN_ROUTE(ForgotRoute, "forgot")

struct SubscriptionDetailsRoute {
    // The same key serves the table row, the path lookup and the parsing, so it has to be unique
    // among the routes.
    static constexpr const char *key = "subscriptionDetails";
    qint64 id = 0;
    QString location() const;
    static std::optional<SubscriptionDetailsRoute> fromLocation(const QString &location);
    // Compares field by field, so a field added later takes part by itself.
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
    // Not optional, unlike its neighbours: an empty list stands for no tags.
    QStringList tags;
    QString location() const;
    static std::optional<NoticeDetailPageRoute> fromLocation(const QString &location);
    bool operator==(const NoticeDetailPageRoute &) const = default;
};

namespace PanelRoutes {
QList<RouteDefinition> pages();
}  // namespace PanelRoutes
