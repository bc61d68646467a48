#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state holders views lease, one value each, for QML's Lease element:
//   Lease { id: stats; holder: Holders.Stats }
// Each value stands for the name its holder is registered under (a holder class's kHolder,
// or a preference's key); None leases nothing.
namespace Holders {
Q_NAMESPACE
QML_ELEMENT

enum Holder {
    None,
    AccountInfo,
    ActiveProxy,
    AddProfile,
    AddUserInvite,
    Auth,
    CustomerService,
    DisableExperimentalFeatureNotice,
    Domain,
    Emergency,
    ForegroundProfilesUpdate,
    ForgotSendEmail,
    GustConfig,
    Intro,
    IntroCompleted,
    NoticeList,
    Order,
    OrderDetail,
    OrderList,
    OrderPackage,
    PaymentMethod,
    PlanDetail,
    PlanExpired,
    PlanList,
    PollingSubscribe,
    ProfilesOverview,
    ProxiesOverview,
    Recommend,
    Register,
    Stats,
    Subscribe,
    UpdatePassword,
};
Q_ENUM_NS(Holder)

// The registered name of `holder`; empty for None and for a value that names no holder.
QString name(Holder holder);
// Whether `holder` is a family, one instance per key (an order's trade number, a plan's id):
// such a holder is leased only with a key.
bool isFamily(Holder holder);
}  // namespace Holders
