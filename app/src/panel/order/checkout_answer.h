#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// What the panel's checkout answered in its data: a text is the payment address to open,
// only true means paid already (nothing to pay), and anything else (false, null, a number, an
// object) is no payment.
struct CheckoutAnswer {
    enum class Kind { paymentAddress, paid, notPaid };
    Kind kind = Kind::notPaid;
    QString address;  // for paymentAddress

    static CheckoutAnswer read(const nlohmann::json &data);
};
