#pragma once

// Strict readers of the values in the core's JSON messages; each throws FormatError naming
// the key when the value is missing or of the wrong kind.

#include "core/utils/format_error.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace json_read {

const nlohmann::json &member(const nlohmann::json &object, const char *key);  // throws when absent
// A number; a fraction is truncated toward zero.
qint64 integer(const nlohmann::json &object, const char *key);
QString text(const nlohmann::json &object, const char *key);
// The value at key when it is a text; absent or null give nothing; anything else throws.
std::optional<QString> optionalText(const nlohmann::json &object, const char *key);
const nlohmann::json &object(const nlohmann::json &value, const char *what);

}  // namespace json_read
