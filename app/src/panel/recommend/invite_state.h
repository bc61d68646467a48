#pragma once

#include "panel/account/account_failure.h"

#include <QString>
#include <optional>

// The outcome of an invitation action (a new code, a transfer, a withdrawal): loading (also
// before the first action), success, or the action's failure.
class InviteState {
public:
    enum class Kind { loading, success, error };

    static InviteState loading() { return InviteState(Kind::loading); }
    static InviteState success() { return InviteState(Kind::success); }
    static InviteState error(AccountFailure failure) { return InviteState(Kind::error, std::move(failure)); }

    Kind kind() const { return m_kind; }
    const std::optional<AccountFailure> &failure() const { return m_failure; }
    // "InviteState.loading()", "InviteState.success()", "InviteState.error(error: <the failure>)"
    QString toString() const;
    bool operator==(const InviteState &) const = default;

private:
    explicit InviteState(Kind kind, std::optional<AccountFailure> failure = std::nullopt)
        : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    std::optional<AccountFailure> m_failure;
};
