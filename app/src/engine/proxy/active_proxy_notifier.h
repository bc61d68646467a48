/*
 * Declares the view-facing state of the member in use. A single AsyncValue holds it, and the
 * state, name and delay properties all read from there and share one signal, so a view refreshes
 * them together.
 */
#pragma once

#include "core/async/async_state.h"
#include "engine/proxy/proxy_entity.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ProxyRepository;
class ServiceRunning;

// The member in use now: the first member of the first active group.
class ActiveProxyNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"activeProxy\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(qint64 delay READ delay NOTIFY changed)
public:
    static constexpr const char *kHolder = "activeProxy";

    ActiveProxyNotifier(ProxyRepository &repository, ServiceRunning &running, const Translations &t,
                        QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const ProxyItemEntity &value() const { return m_value.value(); }
    // Checks for data first, so a binding may read this in any state and gets an empty string
    // while loading.
    QString name() const { return m_value.state().hasData() ? m_value.value().name() : QString(); }
    // A result of 0 can mean no data or a member whose urlTestDelay is 0; the state tells them
    // apart.
    qint64 delay() const { return m_value.state().hasData() ? m_value.value().urlTestDelay : 0; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    ProxyRepository &m_repository;
    ServiceRunning &m_running;
    AsyncValue<ProxyItemEntity> m_value;
    StreamSubscription m_subscription;
};
