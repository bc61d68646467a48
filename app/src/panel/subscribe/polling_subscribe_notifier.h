#pragma once

#include "panel/account/subscribe_entity.h"
#include "panel/subscribe/subscribe_repository.h"
#include "core/async/async_mutation.h"
#include "core/async/async_state.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The subscription for live display (plan and account cards): fetched without caching or
// syncing; refresh() keeps the shown record until the next result replaces it, and a failed
// fetch keeps the last record (`hasRecord`). Leased as "pollingSubscribe", gone when its last
// lease goes.
class PollingSubscribeNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"pollingSubscribe\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap subscription READ subscriptionVariant NOTIFY changed)
    // The record as the cards show it: the last one fetched, else SubscribeEntity::empty(), its
    // display fields filled in the current language (read again when the language changes).
    Q_PROPERTY(QVariantMap display READ displayVariant NOTIFY changed)
    // Whether a record was fetched (in this session); it stays shown after a failed fetch.
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
public:
    static constexpr const char *kHolder = "pollingSubscribe";

    PollingSubscribeNotifier(SubscribeRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const SubscribeEntity &value() const { return m_value.value(); }
    QVariantMap subscriptionVariant() const { return m_value.value().toQml(); }
    SubscribeEntity display() const;
    QVariantMap displayVariant() const { return display().toQml(); }
    bool hasRecord() const { return m_hasRecord; }
    // "Days Left", "Hours Left" or "Minutes Left" for a display record's daysUnit.
    Q_INVOKABLE QString durationText(int unit) const;

    // Fetches again, without passing through loading; ignored while a fetch is under way
    // (a stalled panel must not gather one request per poll).
    Q_INVOKABLE void refresh();
    // Fetches again at once, in place of a fetch under way.
    QCoro::Task<void> refreshNow();
    // A new session: the previous account's record goes and the fetch starts over.
    void restart();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetchData();
    // One fetch; one that was replaced changes nothing.
    QCoro::Task<Result<void, UserFailure>> fetchOnce();

    SubscribeRepository &m_repository;
    const Translations &m_translations;
    AsyncValue<SubscribeEntity> m_value;
    MutationTracker m_fetch;
    quint64 m_refreshes = 0;
    bool m_hasRecord = false;
};
