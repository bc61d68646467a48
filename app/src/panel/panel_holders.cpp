/*
 * Gives Holders::describe one row for each value of the Holder enum, pairing the number with its
 * text name.
 */
#include "panel/panel_holders.h"

void PanelHolders::describe() {
    // A value added to the enum needs its row here as well. OrderDetail and PlanDetail alone carry
    // a third argument, true. The text "paymentMethod" is spelled the same in
    // PaymentMethodNotifier::kHolder.
    Holders::describe({
        {AccountInfo, "accountInfo"},
        {AddUserInvite, "addUserInvite"},
        {Auth, "auth"},
        {CustomerService, "customerService"},
        {Domain, "domain"},
        {Emergency, "emergency"},
        {ForgotSendEmail, "forgotSendEmail"},
        {GustConfig, "gustConfig"},
        {NoticeList, "noticeList"},
        {Order, "order"},
        {OrderDetail, "orderDetail", true},
        {OrderList, "orderList"},
        {OrderPackage, "orderPackage"},
        {PaymentMethod, "paymentMethod"},
        {PlanDetail, "planDetail", true},
        {PlanExpired, "planExpired"},
        {PlanList, "planList"},
        {PollingSubscribe, "pollingSubscribe"},
        {Recommend, "recommend"},
        {Register, "register"},
        {Subscribe, "subscribe"},
        {UpdatePassword, "updatePassword"},
    });
}

#include "moc_panel_holders.cpp"
