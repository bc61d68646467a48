/*
 * Typed access to a PreferencesStore through a pointer that stays null until open sets it. Reads
 * check which kind the store holds and never convert. The public writes funnel into put, which
 * reports the outcome, or putLater, which does not. Records rest on the text functions, with
 * decodeObject parsing what getString returns.
 */
#include "core/preferences/json_preferences.h"

#include "core/utils/format_error.h"

std::unique_ptr<JsonPreferences> JsonPreferences::create(AppContainer &) { return std::make_unique<JsonPreferences>(); }

// An empty answer can mean a store not yet open, a missing key, a value of another kind or a
// stored empty text; the caller can't tell which.
QString JsonPreferences::getString(const QString &key) const {
    if (!m_store)
        return {};
    const auto value = m_store->get(key);
    if (!value)
        return {};
    if (const auto *text = std::get_if<QString>(&*value))
        return *text;
    return {};
}

std::optional<bool> JsonPreferences::getBool(const QString &key) const {
    if (!m_store)
        return std::nullopt;
    const auto value = m_store->get(key);
    if (!value)
        return std::nullopt;
    // Only a stored boolean counts: the text "true" or the number 1 reads as nothing, so the
    // caller can apply its own default.
    if (const auto *flag = std::get_if<bool>(&*value))
        return *flag;
    return std::nullopt;
}

bool JsonPreferences::putString(const QString &key, const QString &value) { return put(key, value); }

void JsonPreferences::putStringLater(const QString &key, const QString &value) { putLater(key, value); }

void JsonPreferences::putBoolLater(const QString &key, bool value) { putLater(key, value); }

// The result of setLater is not passed on, so callers that must know whether a value was stored
// need put.
void JsonPreferences::putLater(const QString &key, const PrefValue &value) {
    if (!m_store) {
        log().warning(QStringLiteral("preferences not open yet, dropped the write of [%1]").arg(key));
        return;
    }
    m_store->setLater(key, value);
}

bool JsonPreferences::putBool(const QString &key, bool value) { return put(key, value); }

bool JsonPreferences::put(const QString &key, const PrefValue &value) {
    if (!m_store) {
        log().warning(QStringLiteral("preferences not open yet, dropped the write of [%1]").arg(key));
        return false;
    }
    // The caller gets false both here and when the store is not open; only the log tells the two
    // apart.
    if (!m_store->set(key, value)) {
        log().warning(QStringLiteral("could not store preference [%1]").arg(key));
        return false;
    }
    return true;
}

bool JsonPreferences::remove(const QString &key) {
    if (!m_store) {
        log().warning(QStringLiteral("preferences not open yet, dropped the removal of [%1]").arg(key));
        return false;
    }
    if (!m_store->remove(key)) {
        log().warning(QStringLiteral("could not remove preference [%1]").arg(key));
        return false;
    }
    return true;
}

std::optional<nlohmann::json> JsonPreferences::decodeObject(const QString &text, const QString &key) {
    if (text.isEmpty())
        return std::nullopt;
    // The last argument turns the parser's exceptions off. A syntax error then comes back as a
    // discarded value and is reported below as a FormatError that names the key.
    nlohmann::json decoded = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded())
        throw FormatError(QStringLiteral("the stored entry [%1] is not valid JSON").arg(key).toStdString());
    // Texts such as "[]", "5" or "null" are valid JSON but stop here, so a record's fromJson is
    // only handed an object.
    if (!decoded.is_object())
        throw FormatError(QStringLiteral("the stored entry [%1] is not a JSON object").arg(key).toStdString());
    return decoded;
}
