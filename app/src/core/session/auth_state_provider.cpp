/*
 * Holds the sign-in state and token, with counters that tell one session from the next. login()
 * and logout() finish their writes before emitting changed(), so directly connected slots read the
 * new state.
 */
#include "core/session/auth_state_provider.h"

#include "core/container/app_container.h"

AuthStateProvider::AuthStateProvider(QObject *parent) : QObject(parent) {}

std::unique_ptr<AuthStateProvider> AuthStateProvider::create(AppContainer &) {
    return std::make_unique<AuthStateProvider>(nullptr);
}

AuthStateProvider *AuthStateProvider::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<AuthStateProvider>();
}

void AuthStateProvider::login(const QString &token) {
    if (!m_isLoggedIn || token != m_authData)
        ++m_session;
    m_isLoggedIn = true;
    m_authData = token;
    Q_EMIT changed();
}

void AuthStateProvider::logout() {
    ++m_logouts;
    m_isLoggedIn = false;
    m_authData.clear();
    Q_EMIT changed();
}

void AuthStateProvider::onNewSession(QObject *context, std::function<void()> rebuild) const {
    // `seen` is updated before rebuild() runs, so a nested changed() for the same session does not
    // rebuild twice. Starting at session 1, a logout does nothing here; the next login makes it 2
    // and rebuilds once.
    connect(this, &AuthStateProvider::changed, context,
            [this, rebuild = std::move(rebuild), seen = m_session]() mutable {
                if (!m_isLoggedIn || m_session == seen)
                    return;
                seen = m_session;
                rebuild();
            });
}

#include "moc_auth_state_provider.cpp"
