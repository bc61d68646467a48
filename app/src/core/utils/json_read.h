#pragma once

// Strict readers of decoded JSON values (the core's messages, the panel's records); each
// throws FormatError naming the key when the value is missing or of the wrong kind. Unlike
// QJsonValue's toString()/toInt(), nothing turns a wrong kind quietly into "" or 0.

#include "core/utils/format_error.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace json_read {

const nlohmann::json &member(const nlohmann::json &object, const char *key);  // throws when absent
// A number; a fraction is truncated toward zero; one outside the 64-bit range throws.
qint64 integer(const nlohmann::json &object, const char *key);
QString text(const nlohmann::json &object, const char *key);
const nlohmann::json &object(const nlohmann::json &value, const char *what);

// The optional readers: an absent member or null gives nothing; any other kind than the
// one named throws.
std::optional<QString> optionalText(const nlohmann::json &object, const char *key);
// A text, or a number kept as its decimal text (12 gives "12", 12.5 gives "12.5").
std::optional<QString> optionalTextOrNumber(const nlohmann::json &object, const char *key);
// A number with its fraction truncated, as integer() reads it.
std::optional<qint64> optionalInteger(const nlohmann::json &object, const char *key);
std::optional<double> optionalReal(const nlohmann::json &object, const char *key);
std::optional<bool> optionalBool(const nlohmann::json &object, const char *key);
// A list whose every element is a text.
std::optional<QStringList> optionalTextList(const nlohmann::json &object, const char *key);
// The member when it is a list or an object; nullptr when absent or null.
const nlohmann::json *optionalList(const nlohmann::json &object, const char *key);
const nlohmann::json *optionalObject(const nlohmann::json &object, const char *key);

// Reads a nested value; a FormatError inside is named after the member holding it too
// ("\"plan\": \"name\" must be a text or null").
template <class F>
auto within(const char *key, F &&read) {
    try {
        return read();
    } catch (const FormatError &e) {
        throw FormatError(std::string("\"") + key + "\": " + e.what());
    }
}

}  // namespace json_read
