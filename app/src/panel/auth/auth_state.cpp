/*
 * Gives AuthState its text forms; toString() uses kindName() except for an error, which shows its
 * failure's text.
 */
#include "panel/auth/auth_state.h"

QString AuthState::kindName() const {
    switch (m_kind) {
    case Kind::loading: return QStringLiteral("loading");
    case Kind::loggedIn: return QStringLiteral("loggedIn");
    case Kind::loggedOut: return QStringLiteral("loggedOut");
    case Kind::error: return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString AuthState::toString() const {
    if (m_kind == Kind::error)
        return QStringLiteral("AuthState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("AuthState.%1()").arg(kindName());
}
