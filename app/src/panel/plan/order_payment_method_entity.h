#pragma once

#include "core/utils/json_record.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One payment method the panel offers ("/api/v1/user/order/getPaymentMethod"); `id` goes
// with a checkout, `payment` names the panel's channel. The handling fees are only carried:
// the percentage comes as a number or as a decimal text ("2.50") and is kept as it came. No
// ==: a method is the same only as itself.
class OrderPaymentMethodEntity : public json_record::TableRecord<OrderPaymentMethodEntity> {
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> payment;
    std::optional<QString> icon;  // address of the icon image
    std::optional<qint64> handlingFeeFixed;
    nlohmann::json handlingFeePercent;  // null, a number or a text

    static constexpr const char *typeName = "OrderPaymentMethodEntity";
    static const json_record::Table<OrderPaymentMethodEntity> &jsonTable();
};
