#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <tuple>

class AppContainer;
class CacheManager;
class SubscribeRepository;

// Keeps the store's "Current" mark true after a purchase. The store takes the user's plan
// from the cached subscription; an order checked out here (paid at once, or handed to a
// payment page) changes the plan on the panel, at once or later. From a checkout on, the
// cached subscription is read anew from the panel whenever it matters: at the checkout, when
// an order is seen completed, and before the store is shown; until the panel's record shows
// the change, or for at most `kPendingFor` after the checkout.
class CurrentPlanSync : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(CurrentPlanSync)
public:
    static constexpr std::chrono::minutes kPendingFor{30};

    static std::unique_ptr<CurrentPlanSync> create(AppContainer &container);
    CurrentPlanSync(SubscribeRepository &subscriptions, CacheManager &cache, QObject *parent = nullptr);

    // An order was paid or handed to a payment page: its effect is awaited.
    void orderCheckedOut();
    // An order was seen paid or completed: the record is read now, when an effect is awaited.
    void orderCompleted();
    // Whether the cached record may not show an order yet.
    bool pending() const;
    // Reads the record anew (cached as read) when an effect is awaited, and waits for a read
    // under way; at once otherwise.
    QCoro::Task<void> settle();
    // A new session awaits nothing.
    void reset();

Q_SIGNALS:
    // The cached record was read anew; `planId` is its plan (null for none).
    void refreshed(const QVariant &planId);
    void settled();

private:
    // What an order changes of the record: the plan, the expiry, the allowance.
    using Effect = std::tuple<std::optional<qint64>, std::optional<qint64>, std::optional<qint64>>;
    QCoro::Task<void> refresh();

    SubscribeRepository &m_subscriptions;
    CacheManager &m_cache;
    bool m_pending = false;
    bool m_running = false;
    quint64 m_session = 0;  // counts resets: a read made before one is not taken
    QElapsedTimer m_since;
    std::optional<Effect> m_before;  // the cached record as the first read after a checkout found it
};
