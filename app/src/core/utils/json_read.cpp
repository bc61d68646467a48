/*
 * Looks up members of a JSON value and checks their kind before converting them to Qt types. The
 * required readers go through member(), the optional ones through present(), and both integer
 * readers share toInteger(); a mismatch ends in a thrown FormatError. The references and pointers
 * handed back point into the caller's JSON, so that value must outlive them and stay unchanged
 * meanwhile.
 */
#include "core/utils/json_read.h"

#include <cmath>
#include <limits>

namespace json_read {

namespace {
// Marked noreturn so that a function with a result, such as toInteger(), may end on a call to it.
[[noreturn]] void fail(const char *key, const char *expected) {
    throw FormatError(std::string("\"") + key + "\" must be " + expected);
}

// The member at key, or nullptr when it is absent or null.
const nlohmann::json *present(const nlohmann::json &object, const char *key) {
    // On a value that is no object, find() gives end(), so every key of it looks absent; callers
    // check the kind with object() first where that matters.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The key serves only the failure text; the value has already been looked up.
qint64 toInteger(const nlohmann::json &value, const char *key) {
    // is_number_integer() is also true for unsigned values, hence the second test. The parser
    // stores 12 as unsigned and -12 as signed, so only the latter comes through here.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        // 9223372036854775807 still passes; one more throws, where the cast would turn it into a
        // negative number.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            fail(key, "a 64-bit integer");
        return qint64(u);
    }
    if (value.is_number_float()) {
        // 12.9 gives 12 and -12.9 gives -12. The range test below is a negated "inside" test so
        // that NaN, which fails every comparison, is rejected too; casting such a value to qint64
        // would be undefined.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is the first double past the range.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            fail(key, "a 64-bit integer");
        return qint64(truncated);
    }
    fail(key, "a number");
}
}  // namespace

// A member holding null counts as there, so integer() and text() report null as a wrong kind, not
// as missing.
const nlohmann::json &member(const nlohmann::json &object, const char *key) {
    auto it = object.find(key);
    if (it == object.end())
        throw FormatError(std::string("missing \"") + key + "\"");
    return *it;
}

qint64 integer(const nlohmann::json &object, const char *key) { return toInteger(member(object, key), key); }

QString text(const nlohmann::json &object, const char *key) {
    const nlohmann::json &value = member(object, key);
    if (!value.is_string())
        fail(key, "a text");
    return QString::fromStdString(value.get<std::string>());
}

// Passes the value through unchanged, so the check can stand inside an expression.
const nlohmann::json &object(const nlohmann::json &value, const char *what) {
    if (!value.is_object())
        throw FormatError(std::string(what) + " must be an object");
    return value;
}

std::optional<QString> optionalText(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "a text or null");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalTextOrNumber(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (!value)
        return std::nullopt;
    // Writes the parsed number, not the source characters: 12.50 gives "12.5".
    if (value->is_number())
        return QString::fromStdString(value->dump());
    if (!value->is_string())
        fail(key, "a text, a number or null");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> optionalInteger(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return toInteger(*value, key);
}

std::optional<double> optionalReal(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (!value)
        return std::nullopt;
    // Whole numbers pass as well: 12 reads as 12.0.
    if (!value->is_number())
        fail(key, "a number or null");
    return value->get<double>();
}

std::optional<bool> optionalBool(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (!value)
        return std::nullopt;
    // No conversion from other kinds: 1 or "true" throws.
    if (!value->is_boolean())
        fail(key, "a boolean or null");
    return value->get<bool>();
}

std::optional<QStringList> optionalTextList(const nlohmann::json &object, const char *key) {
    const nlohmann::json *list = optionalList(object, key);
    if (!list)
        return std::nullopt;
    QStringList texts;
    texts.reserve(qsizetype(list->size()));
    // One element of another kind, null included, rejects the whole list. An empty list gives an
    // empty QStringList, which stays distinct from the absent one.
    for (const nlohmann::json &element : *list) {
        if (!element.is_string())
            fail(key, "a list of texts");
        texts << QString::fromStdString(element.get<std::string>());
    }
    return texts;
}

const nlohmann::json *optionalList(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (value && !value->is_array())
        fail(key, "a list or null");
    return value;
}

const nlohmann::json *optionalObject(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = present(object, key);
    if (value && !value->is_object())
        fail(key, "an object or null");
    return value;
}

}  // namespace json_read
