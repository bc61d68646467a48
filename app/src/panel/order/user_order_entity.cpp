/*
 * Defines how an order maps to JSON, to text and to QML values through a single table that the
 * record base class works from. Plain fields are given as member pointers; the surplus order ids,
 * the plan and the state enum need their own functions for reading, writing, text and QML. Those
 * functions keep null apart from a present value in every direction, and the readers throw
 * FormatError when a value has the wrong shape.
 */
#include "panel/order/user_order_entity.h"

namespace {

void readSurplusOrderIds(UserOrderEntity &order, const nlohmann::json &object, const char *key) {
    const nlohmann::json *list = json_read::optionalList(object, key);
    if (!list) {
        // Resetting clears a value left from an earlier read, so the field reflects this object
        // only.
        order.surplusOrderIds.reset();
        return;
    }
    if (!list->is_array())
        throw FormatError(std::string("\"") + key + "\" must be a list of numbers or null");
    // The ids are collected in a local list and stored only once all are read; a bad element
    // throws and leaves the order's previous ids in place.
    QList<qint64> ids;
    // json_read::integer reads a member by key, so each element is wrapped in a one-member object
    // first: 12 becomes {"surplus_order_ids": 12}.
    for (const nlohmann::json &id : *list)
        ids << json_read::integer(nlohmann::json{{key, id}}, key);
    order.surplusOrderIds = std::move(ids);
}

nlohmann::ordered_json writeSurplusOrderIds(const UserOrderEntity &order) {
    // Empty braces build a JSON null, whereas a present list without ids is written as [], so the
    // two stay distinct when read back.
    if (!order.surplusOrderIds)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (qint64 id : *order.surplusOrderIds)
        list.push_back(id);
    return list;
}

// Ids 3 and 5 give "[3, 5]", an empty list gives "[]" and a missing one "null".
QString surplusOrderIdsText(const UserOrderEntity &order) {
    if (!order.surplusOrderIds)
        return QStringLiteral("null");
    QStringList ids;
    for (qint64 id : *order.surplusOrderIds)
        ids << QString::number(id);
    return u'[' + ids.join(QStringLiteral(", ")) + u']';
}

// A missing plan is accepted, and the repository then leaves the package price unset; a plan of
// another type fails the order.
void readOrderPlan(UserOrderEntity &order, const nlohmann::json &object, const char *key) {
    const nlohmann::json *plan = json_read::optionalObject(object, key);
    if (!plan) {
        order.plan.reset();
        return;
    }
    if (!plan->is_object())
        throw FormatError(std::string("\"") + key + "\" must be an object or null");
    order.plan = json_read::within(key, [&] { return UserPlanEntity::fromJson(*plan); });
}

nlohmann::ordered_json writeOrderPlan(const UserOrderEntity &order) {
    // A default-constructed ordered_json is null, so an order without a plan still writes the key.
    return order.plan ? order.plan->toJson() : nlohmann::ordered_json();
}

QString orderPlanText(const UserOrderEntity &order) {
    return order.plan ? order.plan->toString() : QStringLiteral("null");
}

// This field holds the state's name, such as "unpaid", not the numeric code, which is read
// separately into status. Panel replies don't carry it, so after parsing one it stays null until
// the repository derives it from status.
void readStatusEnum(UserOrderEntity &order, const nlohmann::json &object, const char *key) {
    const std::optional<QString> name = json_read::optionalText(object, key);
    if (!name) {
        order.statusEnum.reset();
        return;
    }
    const Result<OrderStateEnum, OrderFailure> member = order_state::fromName(*name);
    // The lookup's own error is replaced by one that names the JSON key at fault.
    if (!member)
        throw FormatError(std::string("\"") + key + "\" must name an order state");
    order.statusEnum = *member;
}

// The name written here is the one readStatusEnum accepts, so the two must keep using the same
// table.
nlohmann::ordered_json writeStatusEnum(const UserOrderEntity &order) {
    return order.statusEnum ? nlohmann::ordered_json(order_state::info(*order.statusEnum).name)
                            : nlohmann::ordered_json();
}

// Gives "OrderStateEnum.unpaid" for code 0, while the JSON and QML forms use the bare "unpaid".
QString statusEnumText(const UserOrderEntity &order) {
    return order.statusEnum ? QStringLiteral("OrderStateEnum.") + QLatin1String(order_state::info(*order.statusEnum).name)
                            : QStringLiteral("null");
}

QVariant surplusOrderIdsQml(const UserOrderEntity &order) {
    // An invalid QVariant reaches QML as undefined, which lets a binding tell missing ids from an
    // empty list.
    if (!order.surplusOrderIds)
        return {};
    QVariantList ids;
    for (qint64 id : *order.surplusOrderIds)
        ids << id;
    return ids;
}

QVariant orderPlanQml(const UserOrderEntity &order) { return order.plan ? QVariant(order.plan->toQml()) : QVariant(); }

QVariant statusEnumQml(const UserOrderEntity &order) {
    return order.statusEnum ? QVariant(QString::fromLatin1(order_state::info(*order.statusEnum).name)) : QVariant();
}

}  // namespace

// The table is built on the first call and shared by all orders. In each row the first name is the
// JSON key and the second the C++ field's name; display fields use one name for both. A Custom row
// takes its functions in the order read, write, text, QML. A new field needs a row here as well as
// its member, or the table-driven conversions will not see it.
const json_record::Table<UserOrderEntity> &UserOrderEntity::jsonTable() {
    using O = UserOrderEntity;
    static const json_record::Table<O> table{
        {"invite_user_id", "inviteUserId", &O::inviteUserId},
        {"plan_id", "planId", &O::planId},
        {"coupon_id", "couponId", &O::couponId},
        {"payment_id", "paymentId", &O::paymentId},
        {"type", "type", &O::type},
        {"period", "period", &O::period},
        {"trade_no", "tradeNo", &O::tradeNo},
        {"callback_no", "callbackNo", &O::callbackNo},
        {"total_amount", "totalAmount", &O::totalAmount},
        {"handling_amount", "handlingAmount", &O::handlingAmount},
        {"discount_amount", "discountAmount", &O::discountAmount},
        {"surplus_amount", "surplusAmount", &O::surplusAmount},
        {"refund_amount", "refundAmount", &O::refundAmount},
        {"balance_amount", "balanceAmount", &O::balanceAmount},
        {"surplus_order_ids", "surplusOrderIds",
         json_record::Custom<O>{readSurplusOrderIds, writeSurplusOrderIds, surplusOrderIdsText, surplusOrderIdsQml}},
        {"status", "status", &O::status},
        {"commission_status", "commissionStatus", &O::commissionStatus},
        {"commission_balance", "commissionBalance", &O::commissionBalance},
        {"actual_commission_balance", "actualCommissionBalance", &O::actualCommissionBalance},
        {"paid_at", "paidAt", &O::paidAt},
        {"created_at", "createdAt", &O::createdAt},
        {"updated_at", "updatedAt", &O::updatedAt},
        {"plan", "plan", json_record::Custom<O>{readOrderPlan, writeOrderPlan, orderPlanText, orderPlanQml}},
        {"tradeNoText", "tradeNoText", &O::tradeNoText},
        {"statusEnum", "statusEnum", json_record::Custom<O>{readStatusEnum, writeStatusEnum, statusEnumText, statusEnumQml}},
        {"totalAmountText", "totalAmountText", &O::totalAmountText},
        {"packagePriceText", "packagePriceText", &O::packagePriceText},
        {"balancePriceText", "balancePriceText", &O::balancePriceText},
        {"discountAmountText", "discountAmountText", &O::discountAmountText},
        {"currencySymbol", "currencySymbol", &O::currencySymbol},
    };
    return table;
}
