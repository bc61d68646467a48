#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class AppContainer;

// The second accessor over the preferences store: texts, booleans and records kept as JSON
// texts. It is opened by the start-up step "preferences"; until then every read answers as
// if nothing were stored and every write is dropped with a warning naming the key. A write
// the store refuses is logged with its key and otherwise goes unnoticed by the caller.
class JsonPreferences {
    VARCEL_INFRA_LOGGER(JsonPreferences)
public:
    JsonPreferences() = default;
    static std::unique_ptr<JsonPreferences> create(AppContainer &container);

    void open(PreferencesStore &store) { m_store = &store; }
    bool isOpen() const { return m_store != nullptr; }
    // The store had no file when it opened (PreferencesStore::isNew).
    bool isNew() const { return m_store && m_store->isNew(); }

    // A missing key, or one holding another kind, reads as "".
    QString getString(const QString &key) const;
    bool putString(const QString &key, const QString &value);
    // For a text that can be made again (a cache): memory at once, the file with the store's
    // next save, without a disk sync of its own (PreferencesStore::setLater).
    void putStringLater(const QString &key, const QString &value);
    std::optional<bool> getBool(const QString &key) const;
    bool putBool(const QString &key, bool value);
    void putBoolLater(const QString &key, bool value);
    bool remove(const QString &key);

    // A missing or empty entry reads as nothing; one that is not a JSON object throws
    // FormatError. The record type R gives fromJson and toJson.
    template <class R>
    std::optional<R> getRecord(const QString &key) const {
        const std::optional<nlohmann::json> object = getObject(key);
        if (!object)
            return std::nullopt;
        return R::fromJson(*object);
    }
    template <class R>
    bool putRecord(const QString &key, const R &record) {
        return putString(key, QString::fromStdString(record.toJson().dump()));
    }

    // A JSON text that must decode to an object; nothing for "" (throws FormatError otherwise).
    static std::optional<nlohmann::json> decodeObject(const QString &text, const QString &key);

private:
    std::optional<nlohmann::json> getObject(const QString &key) const { return decodeObject(getString(key), key); }
    bool put(const QString &key, const PrefValue &value);
    void putLater(const QString &key, const PrefValue &value);

    PreferencesStore *m_store = nullptr;
};
