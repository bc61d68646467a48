#include "core/container/holders.h"

QString Holders::name(Holder holder) {
    switch (holder) {
    case None:
        return {};
    case AccountInfo:
        return QStringLiteral("accountInfo");
    case ActiveProxy:
        return QStringLiteral("activeProxy");
    case AddProfile:
        return QStringLiteral("addProfile");
    case AddUserInvite:
        return QStringLiteral("addUserInvite");
    case Auth:
        return QStringLiteral("auth");
    case CustomerService:
        return QStringLiteral("customerService");
    case DisableExperimentalFeatureNotice:
        return QStringLiteral("disable_experimental_feature_notice");
    case Domain:
        return QStringLiteral("domain");
    case Emergency:
        return QStringLiteral("emergency");
    case ForegroundProfilesUpdate:
        return QStringLiteral("foregroundProfilesUpdate");
    case ForgotSendEmail:
        return QStringLiteral("forgotSendEmail");
    case GustConfig:
        return QStringLiteral("gustConfig");
    case Intro:
        return QStringLiteral("intro");
    case IntroCompleted:
        return QStringLiteral("intro_completed");
    case NoticeList:
        return QStringLiteral("noticeList");
    case Order:
        return QStringLiteral("order");
    case OrderDetail:
        return QStringLiteral("orderDetail");
    case OrderList:
        return QStringLiteral("orderList");
    case OrderPackage:
        return QStringLiteral("orderPackage");
    case PaymentMethod:
        return QStringLiteral("paymentMethod");
    case PlanDetail:
        return QStringLiteral("planDetail");
    case PlanExpired:
        return QStringLiteral("planExpired");
    case PlanList:
        return QStringLiteral("planList");
    case PollingSubscribe:
        return QStringLiteral("pollingSubscribe");
    case ProfilesOverview:
        return QStringLiteral("profilesOverview");
    case ProxiesOverview:
        return QStringLiteral("proxiesOverview");
    case Recommend:
        return QStringLiteral("recommend");
    case Register:
        return QStringLiteral("register");
    case Stats:
        return QStringLiteral("stats");
    case Subscribe:
        return QStringLiteral("subscribe");
    case UpdatePassword:
        return QStringLiteral("updatePassword");
    }
    return {};
}

#include "moc_holders.cpp"

bool Holders::isFamily(Holder holder) { return holder == OrderDetail || holder == PlanDetail; }
