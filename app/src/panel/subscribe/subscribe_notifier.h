#pragma once

#include "panel/account/subscribe_entity.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/subscribe/subscribe_sync.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class TranslationsProvider;

// The subscription for the home screen: fetched (and cached) when it is made and whenever
// the language changes, then synced without the state waiting for it. Leased as
// "subscribe", gone when its last lease goes.
class SubscribeNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"subscribe\"")
    VARCEL_APP_LOGGER(SubscribeNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap subscription READ subscriptionVariant NOTIFY changed)
public:
    static constexpr const char *kHolder = "subscribe";

    SubscribeNotifier(SubscribeRepository &repository, SubscribeSync &sync, TranslationsProvider &translations,
                      QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const SubscribeEntity &value() const { return m_value.value(); }
    QVariantMap subscriptionVariant() const { return m_value.value().toQml(); }

    // The fetch, then the sync of the record started.
    void build();
    // The fetch alone: the record cached as fetched, then its display fields filled. A
    // failure is logged and is the result.
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetch();
    // The sync alone.
    QCoro::Task<void> selectActiveProfile(SubscribeEntity record);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> rebuild();

    SubscribeRepository &m_subscribeRepository;
    SubscribeSync &m_sync;
    TranslationsProvider &m_translations;
    AsyncValue<SubscribeEntity> m_value;
    quint64 m_builds = 0;
};
