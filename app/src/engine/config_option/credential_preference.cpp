/*
 * Keeps a cached text in step with the secure store. Writing and removing go to the store first
 * and touch the cache only on success, so the cache does not show a value the store refused. A
 * counter of successful writes lets a slow read notice that it has been overtaken.
 */
#include "engine/config_option/credential_preference.h"

#include "core/platform/secure_store.h"

CredentialPreference::CredentialPreference(SecureStore &store, QString key, QObject *parent)
    : QObject(parent), m_store(store), m_key(std::move(key)) {}

QCoro::Task<void> CredentialPreference::load() {
    log().debug(QStringLiteral("getting persisted preference [%1](String)").arg(m_key));
    const quint64 writesBefore = m_writes;
    const auto stored = co_await m_store.read(m_key);
    // If the counter was 0 when the read began and an update has made it 1, the text just read may
    // be the older one and is dropped.
    if (m_writes != writesBefore)
        co_return;
    if (!stored) {
        log().warning(QStringLiteral("error getting preference[%1]: %2").arg(m_key, stored.error()), stored.error());
        co_return;
    }
    setValue(stored->value_or(QString()));
}

QCoro::Task<bool> CredentialPreference::update(QString value) {
    log().debug(QStringLiteral("updating preference [%1](String) to [redacted]").arg(m_key));
    const auto written = co_await m_store.write(m_key, value);
    if (!written) {
        log().warning(QStringLiteral("error updating preference[%1]: %2").arg(m_key, written.error()), written.error());
        co_return false;
    }
    // Counted even when the text equals the cached one, since a read begun earlier may still bring
    // a different one.
    ++m_writes;
    setValue(value);
    co_return true;
}

QCoro::Task<void> CredentialPreference::reset() {
    const auto removed = co_await m_store.remove(m_key);
    if (!removed) {
        // The old value is still stored, so it stays the state.
        log().warning(QStringLiteral("error removing preference[%1]: %2").arg(m_key, removed.error()), removed.error());
        co_return;
    }
    ++m_writes;
    setValue(QString());
}

void CredentialPreference::setValue(const QString &value) {
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

#include "moc_credential_preference.cpp"
