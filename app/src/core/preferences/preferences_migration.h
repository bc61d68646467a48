#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"

#include <functional>
#include <vector>

// Brings a preferences store of an older layout to the latest one, step by step; the
// version reached is stored after each step, so a failed run resumes where it stopped.
class PreferencesMigration {
    VARCEL_INFRA_LOGGER(PreferencesMigration)
public:
    static constexpr int kLatestVersion = 1;
    static constexpr const char *kVersionKey = "preferences_version";

    explicit PreferencesMigration(PreferencesStore *store);
    // Throws std::runtime_error when a step cannot write the store.
    void migrate();

private:
    PreferencesStore *m_store;
};

class PreferencesVersion1Migration {
    VARCEL_INFRA_LOGGER(PreferencesVersion1Migration)
public:
    explicit PreferencesVersion1Migration(PreferencesStore *store) : m_store(store) {}
    void migrate();

    static QString mapServiceMode(const QString &stored);
    static QString mapIpv6Mode(const QString &stored);
    static QString mapDomainStrategy(const QString &stored);

private:
    std::optional<QString> readText(const QString &key) const;
    void write(const QString &key, const PrefValue &value);
    void removeKey(const QString &key);
    void renameStrategy(const QString &from, const QString &to);

    PreferencesStore *m_store;
};
