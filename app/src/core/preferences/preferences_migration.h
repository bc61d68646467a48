#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"

#include <functional>
#include <vector>

// Brings a preferences store of an older layout to the latest one, step by step. All steps
// and the version reached are saved in one write: a failed run leaves the file as it was,
// and the next start runs the steps again.
class PreferencesMigration {
    VARCEL_INFRA_LOGGER(PreferencesMigration)
public:
    static constexpr int kLatestVersion = 1;
    static constexpr const char *kVersionKey = "preferences_version";

    explicit PreferencesMigration(PreferencesStore *store);
    // Throws std::runtime_error when the changes cannot be saved.
    void migrate();

private:
    PreferencesStore *m_store;
};

class PreferencesVersion1Migration {
    VARCEL_INFRA_LOGGER(PreferencesVersion1Migration)
public:
    explicit PreferencesVersion1Migration(PreferencesBatch &changes) : m_changes(changes) {}
    void migrate();

    static QString mapServiceMode(const QString &stored);
    static QString mapIpv6Mode(const QString &stored);
    static QString mapDomainStrategy(const QString &stored);

private:
    std::optional<QString> readText(const QString &key) const;
    void renameStrategy(const QString &from, const QString &to);

    PreferencesBatch &m_changes;
};
