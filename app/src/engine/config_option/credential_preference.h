#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class SecureStore;

// One text option kept in the secure store instead of the preferences file (the WARP
// credentials). The secure store answers asynchronously, so the value is a cache: empty (the
// default) until `load()` has read it, then whatever was last stored. Values never reach a
// log line.
class CredentialPreference : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(CredentialPreference)
public:
    CredentialPreference(SecureStore &store, QString key, QObject *parent = nullptr);

    const QString &key() const { return m_key; }
    const QString &value() const { return m_value; }

    // Reads the stored value into the cache; a read error leaves the default and a warning.
    // A value written while the read was under way is kept.
    QCoro::Task<void> load();
    // Stores the value; the cache changes only when the store accepted it.
    QCoro::Task<bool> update(QString value);
    // Removes the stored value, so the default shows again.
    QCoro::Task<void> reset();

Q_SIGNALS:
    void changed();

private:
    void setValue(const QString &value);

    SecureStore &m_store;
    QString m_key;
    QString m_value;
    quint64 m_writes = 0;  // successful writes: a read that finishes after one is stale
};
