#pragma once

#include "panel/user/user_failure.h"

#include <QString>
#include <optional>

// Where the sign-in actions stand: loading (also at first), logged in, logged out, or a
// failed sign-in with its failure.
class AuthState {
public:
    enum class Kind { loading, loggedIn, loggedOut, error };

    static AuthState loading() { return AuthState(Kind::loading); }
    static AuthState loggedIn() { return AuthState(Kind::loggedIn); }
    static AuthState loggedOut() { return AuthState(Kind::loggedOut); }
    static AuthState error(UserFailure failure) { return AuthState(Kind::error, std::move(failure)); }

    Kind kind() const { return m_kind; }
    const std::optional<UserFailure> &failure() const { return m_failure; }
    // "AuthState.loading()", ..., "AuthState.error(error: <the failure's text form>)"
    QString toString() const;
    // "loading", "loggedIn", "loggedOut", "error"
    QString kindName() const;
    bool operator==(const AuthState &) const = default;

private:
    explicit AuthState(Kind kind, std::optional<UserFailure> failure = std::nullopt)
        : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    std::optional<UserFailure> m_failure;
};
