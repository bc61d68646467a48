/*
 * Reads single values out of parsed JSON and throws FormatError when one does not fit. The
 * required readers go through member, so a missing key and a wrong kind give different messages.
 */
#include "singbox/model/json_read.h"

#include <cmath>
#include <limits>

namespace json_read {

namespace {
[[noreturn]] void fail(const char *key, const char *expected) {
    throw FormatError(std::string("\"") + key + "\" must be " + expected);
}
}  // namespace

const nlohmann::json &member(const nlohmann::json &object, const char *key) {
    // On a value that is not an object, find returns end(), so it too is reported as missing the
    // key. The returned reference points into the object and lives no longer than it.
    auto it = object.find(key);
    if (it == object.end())
        throw FormatError(std::string("missing \"") + key + "\"");
    return *it;
}

qint64 integer(const nlohmann::json &object, const char *key) {
    const nlohmann::json &value = member(object, key);
    // is_number_integer() also holds for unsigned values, and the parser stores 5 as unsigned and
    // -5 as signed, hence the second test.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            fail(key, "a 64-bit integer");
        return qint64(u);
    }
    if (value.is_number_float()) {
        // Truncating gives 2 for 2.7 and -2 for -2.7. The negated range test below also turns away
        // NaN, for which every comparison is false.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is the first double past the range.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            fail(key, "a 64-bit integer");
        return qint64(truncated);
    }
    fail(key, "a number");
}

QString text(const nlohmann::json &object, const char *key) {
    const nlohmann::json &value = member(object, key);
    if (!value.is_string())
        fail(key, "a text");
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const nlohmann::json &object, const char *key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        fail(key, "a text or null");
    return QString::fromStdString(it->get<std::string>());
}

const nlohmann::json &object(const nlohmann::json &value, const char *what) {
    // `what` names the value in the error text, as there is no key to name here.
    if (!value.is_object())
        throw FormatError(std::string(what) + " must be an object");
    return value;
}

}  // namespace json_read
