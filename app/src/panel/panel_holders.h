#pragma once

#include "core/container/holders.h"

// The holders the Panel layer's views lease (see core/container/holders.h).
namespace PanelHolders {
Q_NAMESPACE
QML_ELEMENT

enum Holder {
    AccountInfo = 200,
    AddUserInvite,
    Auth,
    CustomerService,
    Domain,
    Emergency,
    ForgotSendEmail,
    GustConfig,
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
    Recommend,
    Register,
    Subscribe,
    UpdatePassword,
};
Q_ENUM_NS(Holder)

void describe();
}  // namespace PanelHolders
