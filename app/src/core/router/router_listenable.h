#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class AppContainer;
class AuthStateProvider;

// The router's refresh trigger and redirect. It keeps the intro flag it last read and is
// built again on every change of "intro_completed": its state turns loading, then data, and
// on each state that is not loading it calls the one listener in its slot, so the router
// evaluates its current location again.
class RouterListenable : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(RouterListenable)
public:
    RouterListenable(PreferencesNotifier<bool> &introCompleted, AuthStateProvider &auth, QObject *parent = nullptr);
    static std::unique_ptr<RouterListenable> create(AppContainer &container);

    const AsyncState &state() const { return m_state; }
    bool introCompleted() const { return m_introCompleted; }

    // Where a location with this path goes instead; nothing to stay. Reads state only.
    std::optional<QString> redirect(const QString &path) const;

    // One slot: adding replaces the listener in it, removing empties it.
    void addListener(std::function<void()> listener) { m_listener = std::move(listener); }
    void removeListener() { m_listener = nullptr; }

Q_SIGNALS:
    void stateChanged();

private:
    void build();
    void setState(AsyncState state);

    PreferencesNotifier<bool> &m_introFlag;
    AuthStateProvider &m_auth;
    bool m_introCompleted = false;
    AsyncState m_state;
    std::function<void()> m_listener;
};
