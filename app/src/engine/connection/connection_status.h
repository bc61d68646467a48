/*
 * Models a connection as one of four kinds plus, for disconnected alone, an optional failure. The
 * failure cases are small structs stamped out by two macros, one for cases with an optional
 * message and one for cases without data, and ConnectionFailure gathers them into a single family.
 * ConnectionStatus values come from the named factories, which fromSingbox uses as well, and there
 * are no setters, so a status changes by being replaced as a whole.
 */
#pragma once

// The two value families of the connection: its status, as every screen follows it, and why
// connecting, disconnecting or reconnecting failed.

#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/singbox/model/singbox_status.h"

#include <QString>
#include <optional>

VARCEL_UNEXPECTED_CASE(UnexpectedConnectionFailure);

// Defines a case with an optional message. Its constructors come from OptionalMessageFields, so
// `InvalidConfig(message)` takes the optional as it stands, empty or not. The defaulted equality
// covers the base part that holds the message too. The closing semicolon is left to the place of
// use.
#define VARCEL_CONNECTION_MESSAGE_CASE(Name, CaseName)                                \
    struct Name : ExpectedMeasuredFailure, OptionalMessageFields {                     \
        static constexpr const char *caseName = CaseName;                             \
        using OptionalMessageFields::OptionalMessageFields;                            \
        bool operator==(const Name &) const = default;                                 \
    }
// Defines a case without data: it returns an empty field list itself, having no
// OptionalMessageFields base to supply one.
#define VARCEL_CONNECTION_PLAIN_CASE(Name, CaseName)                                  \
    struct Name : ExpectedMeasuredFailure {                                            \
        static constexpr const char *caseName = CaseName;                             \
        QList<QPair<QString, QString>> fields() const { return {}; }                   \
        bool operator==(const Name &) const = default;                                 \
    }

VARCEL_CONNECTION_MESSAGE_CASE(MissingVpnPermission, "missingVpnPermission");
VARCEL_CONNECTION_MESSAGE_CASE(MissingNotificationPermission, "missingNotificationPermission");
VARCEL_CONNECTION_PLAIN_CASE(MissingPrivilege, "missingPrivilege");
VARCEL_CONNECTION_PLAIN_CASE(MissingGeoAssets, "missingGeoAssets");
VARCEL_CONNECTION_MESSAGE_CASE(InvalidConfigOption, "invalidConfigOption");
VARCEL_CONNECTION_MESSAGE_CASE(InvalidConfig, "invalidConfig");

// A new case has to be listed here for the family to hold it, and needs a branch in present() to
// get a title of its own.
class ConnectionFailure
    : public FailureFamily<ConnectionFailure, UnexpectedConnectionFailure, MissingVpnPermission,
                           MissingNotificationPermission, MissingPrivilege, MissingGeoAssets, InvalidConfigOption,
                           InvalidConfig> {
public:
    static constexpr const char *name = "ConnectionFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override;
};

class ConnectionStatus {
public:
    enum class Kind { disconnected, connecting, connected, disconnecting };

    // The one factory that takes a failure; called without an argument it means an ordinary
    // disconnect.
    static ConnectionStatus disconnected(std::optional<ConnectionFailure> failure = std::nullopt) {
        return ConnectionStatus(Kind::disconnected, std::move(failure));
    }
    static ConnectionStatus connecting() { return ConnectionStatus(Kind::connecting); }
    static ConnectionStatus connected() { return ConnectionStatus(Kind::connected); }
    static ConnectionStatus disconnecting() { return ConnectionStatus(Kind::disconnecting); }

    // The core's status as the connection reads it.
    static ConnectionStatus fromSingbox(const SingboxStatus &status);

    Kind kind() const { return m_kind; }
    bool isConnected() const { return m_kind == Kind::connected; }
    bool isSwitching() const { return m_kind == Kind::connecting || m_kind == Kind::disconnecting; }
    const std::optional<ConnectionFailure> &connectionFailure() const { return m_failure; }

    // The status label: "Tap To Connect", "Connecting", "Connected", "Disconnecting".
    QString present(const Translations &t) const;
    // For logs: "DISCONNECTED", "CONNECTION FAILURE: <failure>", "CONNECTING", ...
    QString format() const;
    // "ConnectionStatus.disconnected(connectionFailure: null)", "ConnectionStatus.connected()"
    QString toString() const;
    // Both members are compared, so a disconnected status with a failure differs from one without.
    bool operator==(const ConnectionStatus &) const = default;

private:
    explicit ConnectionStatus(Kind kind, std::optional<ConnectionFailure> failure = std::nullopt)
        : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    // Empty for every kind but disconnected, as the other factories pass no failure and the
    // constructor is private.
    std::optional<ConnectionFailure> m_failure;
};
