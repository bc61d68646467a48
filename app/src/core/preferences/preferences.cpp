/*
 * Makes the general preference holders on demand over one PreferencesStore. Each accessor supplies
 * its key and default; flag builds the boolean holders and region its own, with a mapping to and
 * from text. Later calls return the same holder, so all users of a preference share one object.
 */
#include "core/preferences/preferences.h"

#include "core/container/app_container.h"
#include "core/utils/format_error.h"
#include "core/model/environment_value.h"

// The store is not owned, and every entry made here keeps the pointer, so it must outlive this
// object and its holders.
Preferences::Preferences(PreferencesStore *store, Environment environment, QObject *parent)
    : QObject(parent), m_store(store), m_environment(environment) {}

Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::create(AppContainer &container) {
    return std::make_unique<Preferences>(&container.get<PreferencesStore>(), container.get<EnvironmentValue>().value);
}

// The key and default count only at the first call, when the slot is empty; afterwards the slot
// alone decides what is returned. Each slot must therefore stay paired with one key.
PreferencesNotifier<bool> &Preferences::flag(std::unique_ptr<PreferencesNotifier<bool>> &slot, const char *key,
                                             bool def) {
    if (!slot)
        slot = std::make_unique<PreferencesNotifier<bool>>(PreferencesEntry<bool>(m_store, QString::fromLatin1(key), def));
    return *slot;
}

PreferencesNotifier<bool> &Preferences::introCompleted() { return flag(m_introCompleted, "intro_completed", false); }
PreferencesNotifier<bool> &Preferences::silentStart() { return flag(m_silentStart, "silent_start", false); }
PreferencesNotifier<bool> &Preferences::disableMemoryLimit() { return flag(m_disableMemoryLimit, "disable_memory_limit", true); }
PreferencesNotifier<bool> &Preferences::startedByUser() { return flag(m_startedByUser, "started_by_user", false); }
PreferencesNotifier<bool> &Preferences::markNewProfileActive() {
    return flag(m_markNewProfileActive, "mark_new_profile_active", true);
}
PreferencesNotifier<bool> &Preferences::debugMode() {
    return flag(m_debugMode, "debug_mode", m_environment == Environment::dev);
}

// The region is stored by its member name, so renaming a member makes values already stored under
// the old name unreadable.
PreferencesNotifier<Region, QString> &Preferences::region() {
    if (!m_region) {
        m_region = std::make_unique<PreferencesNotifier<Region, QString>>(PreferencesEntry<Region, QString>(
            m_store, QStringLiteral("region"), Region::other,
            [](const QString &name) {
                if (auto r = memberByName(name, Region{}))
                    return *r;
                // PreferencesEntry::read catches this, logs a warning and answers Region::other.
                throw FormatError::unsupported(name, {memberName(Region::cn), memberName(Region::other)});
            },
            [](const Region &r) { return memberName(r); }));
    }
    return *m_region;
}

#include "moc_preferences.cpp"
