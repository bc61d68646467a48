/*
 * Carries stored preferences over to the current key names and value spellings. The outer
 * migrate() reads the stored version, runs the steps from there upward and hands them one shared
 * PreferencesBatch, so a later read sees what an earlier step wrote and nothing reaches the store
 * before the final commit(). The version 1 step works on that batch alone: it rewrites two modes
 * in place, moves three keys to new names and removes four retired ones. A value to be rewritten
 * or moved is passed over when it is missing or of another kind.
 */
#include "core/preferences/preferences_migration.h"

#include <QElapsedTimer>
#include <stdexcept>

namespace {
// A stored value of the wrong kind must never block start-up: it is treated as absent.
template <class V>
std::optional<V> readKind(const PreferencesBatch &store, const QString &key, const Logger &log) {
    const auto stored = store.get(key);
    if (!stored)
        return std::nullopt;
    // get_if() gives null for another kind and converts nothing: a port stored as the text "2080"
    // is not read as a qint64 and ends in the warning below.
    if (auto *v = std::get_if<V>(&*stored))
        return *v;
    log.warning(QStringLiteral("ignoring preference [%1] of unexpected kind (%2)").arg(key, prefKindName(*stored)));
    return std::nullopt;
}
}  // namespace

PreferencesMigration::PreferencesMigration(PreferencesStore *store) : m_store(store) {}

void PreferencesMigration::migrate() {
    const QString versionKey = QString::fromLatin1(kVersionKey);
    PreferencesBatch changes(*m_store);
    // A store without the key counts as version 0, so a new store goes through the step too; it
    // finds nothing to change there and just records version 1.
    const qint64 version = readKind<qint64>(changes, versionKey, log()).value_or(0);
    if (version == kLatestVersion) {
        log().debug(QStringLiteral("already using the latest version (v%1)").arg(version));
        return;
    }
    QElapsedTimer watch;
    watch.start();
    log().debug(QStringLiteral("migrating from v[%1] to v[%2]").arg(version).arg(kLatestVersion));
    // steps[i] leads from version i to i + 1, so the list needs kLatestVersion entries: raising
    // that constant without adding a step makes the loop index past the end.
    const std::vector<std::function<void()>> steps = {[&changes] { PreferencesVersion1Migration(changes).migrate(); }};
    // A negative version, or one above kLatestVersion such as 3, runs no step; the batch stays
    // empty and commit() returns true without writing.
    for (qint64 i = version; i >= 0 && i < kLatestVersion; ++i) {
        log().debug(QStringLiteral("step [%1](v%2)").arg(i).arg(i + 1));
        steps[size_t(i)]();
        changes.set(versionKey, qint64(i + 1));
    }
    if (!changes.commit())
        throw std::runtime_error("could not save the migrated preferences");
    log().debug(QStringLiteral("migration took [%1]ms").arg(watch.elapsed()));
}

QString PreferencesVersion1Migration::mapServiceMode(const QString &stored) {
    if (stored == QLatin1String("proxy") || stored == QLatin1String("system-proxy") || stored == QLatin1String("vpn"))
        return stored;
    // The current names above come back unchanged, so running the step again alters nothing.
    if (stored == QLatin1String("tun"))
        return QStringLiteral("vpn");
    return QStringLiteral("system-proxy");
}

QString PreferencesVersion1Migration::mapIpv6Mode(const QString &stored) {
    // Older and current names share the table: "prefer" becomes "prefer_ipv6", and "prefer_ipv6"
    // maps to itself.
    static const QHash<QString, QString> map = {
        {"ipv4_only", "ipv4_only"}, {"prefer_ipv4", "prefer_ipv4"}, {"prefer_ipv6", "prefer_ipv6"},
        {"ipv6_only", "ipv6_only"}, {"disable", "ipv4_only"},       {"enable", "prefer_ipv4"},
        {"prefer", "prefer_ipv6"},  {"only", "ipv6_only"}};
    return map.value(stored, QStringLiteral("ipv4_only"));
}

QString PreferencesVersion1Migration::mapDomainStrategy(const QString &stored) {
    static const QHash<QString, QString> map = {
        {"ipv4_only", "ipv4_only"},     {"prefer_ipv4", "prefer_ipv4"}, {"prefer_ipv6", "prefer_ipv6"},
        {"ipv6_only", "ipv6_only"},     {"auto", ""},                   {"preferIpv6", "prefer_ipv6"},
        {"preferIpv4", "prefer_ipv4"}, {"ipv4Only", "ipv4_only"},      {"ipv6Only", "ipv6_only"}};
    return map.value(stored, QString());
}

std::optional<QString> PreferencesVersion1Migration::readText(const QString &key) const {
    return readKind<QString>(m_changes, key, log());
}

void PreferencesVersion1Migration::renameStrategy(const QString &from, const QString &to) {
    const auto old = readText(from);
    // Without readable text under the old name the new key keeps its value; with it, the mapped
    // text replaces whatever the new key held.
    if (!old)
        return;
    const QString next = mapDomainStrategy(*old);
    log().debug(QStringLiteral("changing [%1] = [%2] to [%3] = [%4]").arg(from, *old, to, next));
    m_changes.remove(from);
    m_changes.set(to, next);
}

void PreferencesVersion1Migration::migrate() {
    if (const auto mode = readText(QStringLiteral("service-mode"))) {
        const QString next = mapServiceMode(*mode);
        log().debug(QStringLiteral("changing service-mode from [%1] to [%2]").arg(*mode, next));
        m_changes.set(QStringLiteral("service-mode"), next);
    }
    if (const auto ipv6 = readText(QStringLiteral("ipv6-mode"))) {
        const QString next = mapIpv6Mode(*ipv6);
        log().debug(QStringLiteral("changing ipv6-mode from [%1] to [%2]").arg(*ipv6, next));
        m_changes.set(QStringLiteral("ipv6-mode"), next);
    }
    renameStrategy(QStringLiteral("remote-domain-dns-strategy"), QStringLiteral("remote-dns-domain-strategy"));
    renameStrategy(QStringLiteral("direct-domain-dns-strategy"), QStringLiteral("direct-dns-domain-strategy"));
    // The number moves as it is; a port of another kind stays under its old name.
    if (const auto port = readKind<qint64>(m_changes, QStringLiteral("localDns-port"), log())) {
        log().debug(QStringLiteral("changing [localDns-port] to [local-dns-port]"));
        m_changes.remove(QStringLiteral("localDns-port"));
        m_changes.set(QStringLiteral("local-dns-port"), *port);
    }
    for (const char *retired : {"execute-config-as-is", "enable-tun", "set-system-proxy", "cron_profiles_update"})
        m_changes.remove(QString::fromLatin1(retired));
}
