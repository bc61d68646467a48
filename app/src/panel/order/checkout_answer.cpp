/*
 * Tests the JSON type before reading the value, since get<bool>() throws on anything but a
 * boolean.
 */
#include "panel/order/checkout_answer.h"

CheckoutAnswer CheckoutAnswer::read(const nlohmann::json &data) {
    if (data.is_string())
        return {Kind::paymentAddress, QString::fromStdString(data.get<std::string>())};
    if (data.is_boolean() && data.get<bool>())
        return {Kind::paid, {}};
    return {Kind::notPaid, {}};
}
