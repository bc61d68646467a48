/*
 * Maps a payment method to and from JSON through a field table, with four functions of its own for
 * the percentage, which may be a number, a text or null.
 */
#include "panel/plan/order_payment_method_entity.h"

#include "core/utils/format_error.h"

namespace {

// A missing key and an explicit null both end as null; a boolean, list or object is refused with a
// FormatError.
void readPercent(OrderPaymentMethodEntity &method, const nlohmann::json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        method.handlingFeePercent = nullptr;
        return;
    }
    if (!it->is_number() && !it->is_string())
        throw FormatError(std::string("\"") + key + "\" must be a number, a text or null");
    method.handlingFeePercent = *it;
}

nlohmann::ordered_json writePercent(const OrderPaymentMethodEntity &method) {
    // Going through text turns the plain json value into the ordered type; "2.50" stays a text
    // with its final zero.
    return nlohmann::ordered_json::parse(method.handlingFeePercent.dump());
}

QString percentText(const OrderPaymentMethodEntity &method) {
    const nlohmann::json &value = method.handlingFeePercent;
    // A text is taken out directly, because its JSON form would bring the quotes along.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonValueText(value);
}

QVariant percentQml(const OrderPaymentMethodEntity &method) { return json_record::qmlValue(method.handlingFeePercent); }

}  // namespace

const json_record::Table<OrderPaymentMethodEntity> &OrderPaymentMethodEntity::jsonTable() {
    using M = OrderPaymentMethodEntity;
    static const json_record::Table<M> table{
        {"id", "id", &M::id},
        {"name", "name", &M::name},
        {"payment", "payment", &M::payment},
        {"icon", "icon", &M::icon},
        {"handling_fee_fixed", "handlingFeeFixed", &M::handlingFeeFixed},
        {"handling_fee_percent", "handlingFeePercent", json_record::Custom<M>{readPercent, writePercent, percentText, percentQml}},
    };
    return table;
}
