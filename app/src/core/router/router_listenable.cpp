/*
 * Decides where a path leads from the sign-in state and the intro flag, and tells the router when
 * to evaluate again. Construction and each change of the flag run build(), whose final state makes
 * setState() emit and then call the listener. Signing in or out does not trigger that here, though
 * redirect() reads the sign-in state afresh on each call.
 */
#include "core/router/router_listenable.h"

#include "core/container/app_container.h"
#include "core/preferences/preferences.h"
#include "core/router/app_routes.h"
#include "core/session/auth_state_provider.h"

RouterListenable::RouterListenable(PreferencesNotifier<bool> &introCompleted, AuthStateProvider &auth, QObject *parent)
    : QObject(parent), m_introFlag(introCompleted), m_auth(auth) {
    build();
    connect(&m_introFlag, &PreferenceHolder::changed, this, &RouterListenable::build);
}

std::unique_ptr<RouterListenable> RouterListenable::create(AppContainer &container) {
    return std::make_unique<RouterListenable>(container.get<Preferences>().introCompleted(),
                                              container.get<AuthStateProvider>());
}

// Reading the flag cannot fail or wait, so the build completes at once: the first location
// is already redirected, and no page is built for a location the user may not see.
void RouterListenable::build() {
    // Passing through loading makes the following data state differ from the stored one; otherwise
    // setState() could return at its equality check and leave the listener unaware of the new
    // flag.
    setState(AsyncState::loading());
    m_introCompleted = m_introFlag.value();
    setState(AsyncState::data());
}

void RouterListenable::setState(AsyncState state) {
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
    if (m_state.isLoading())
        return;
    log().debug(QStringLiteral("triggering listener"));
    if (m_listener)
        m_listener();
}

std::optional<QString> RouterListenable::redirect(const QString &path) const {
    if (!m_state.hasData())
        return std::nullopt;
    // The order of the checks is the rule: pages open to all skip both sign-in and intro, and the
    // intro comes before home, so signing in with the intro incomplete leads to the intro.
    if (Routes::isOpenToAll(path))
        return std::nullopt;
    if (!m_auth.isLoggedIn()) {
        if (Routes::isOpenSignedOut(path))
            return path;
        return Routes::signInLocation();
    }
    if (!m_introCompleted)
        return Routes::introLocation();
    if (path == Routes::signInLocation())
        return Routes::homeLocation();
    return std::nullopt;
}

#include "moc_router_listenable.cpp"
