/*
 * Holds the core's status as a comparable value: a kind plus, for a stop, an optional alert and
 * message. The constructor is private, so a status is made through the four factories, which
 * fromEvent also uses. Only the factory for a stop accepts details, so the other kinds leave both
 * empty.
 */
#pragma once

#include "core/utils/type_names.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Why the core reports a stop.
enum class SingboxAlert {
    // The member names of these enumerators are matched, ignoring case, against the alert text in
    // the core's messages, so changing a name in memberName changes which alerts are understood.
    requestVPNPermission,
    requestNotificationPermission,
    emptyConfiguration,
    startCommandServer,
    createService,
    startService
};

QString memberName(SingboxAlert alert);
QString textForm(SingboxAlert alert);  // "SingboxAlert.emptyConfiguration"

// The core's status as its status port reports it.
class SingboxStatus {
public:
    enum class Kind { stopped, starting, started, stopping };

    static SingboxStatus stopped(std::optional<SingboxAlert> alert = std::nullopt,
                                 std::optional<QString> message = std::nullopt) {
        return SingboxStatus(Kind::stopped, alert, std::move(message));
    }
    static SingboxStatus starting() { return SingboxStatus(Kind::starting); }
    static SingboxStatus started() { return SingboxStatus(Kind::started); }
    static SingboxStatus stopping() { return SingboxStatus(Kind::stopping); }

    // One decoded status message. Throws FormatError "unexpected status [<value>]".
    static SingboxStatus fromEvent(const nlohmann::json &event);

    Kind kind() const { return m_kind; }
    bool isStopped() const { return m_kind == Kind::stopped; }
    // Empty for every kind but stopped, and also for a stop that came without details or with an
    // alert name that is not known.
    const std::optional<SingboxAlert> &alert() const { return m_alert; }
    const std::optional<QString> &message() const { return m_message; }

    // "SingboxStatus.stopped(alert: null, message: null)", "SingboxStatus.started()"
    QString toString() const;
    // Compares kind, alert and message, so two stops with different messages are unequal; use
    // isStopped() to ask for the kind alone.
    bool operator==(const SingboxStatus &) const = default;

private:
    explicit SingboxStatus(Kind kind, std::optional<SingboxAlert> alert = std::nullopt,
                           std::optional<QString> message = std::nullopt)
        : m_kind(kind), m_alert(alert), m_message(std::move(message)) {}

    Kind m_kind;
    std::optional<SingboxAlert> m_alert;
    std::optional<QString> m_message;
};

template <> struct TypeNameOf<SingboxStatus> { static QString name() { return QStringLiteral("SingboxStatus"); } };
