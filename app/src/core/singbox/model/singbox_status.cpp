/*
 * Turns a decoded status message of the core into a SingboxStatus, and renders statuses and alerts
 * as text. fromEvent first extracts the status text, then picks the factory that fits it. Only a
 * stop carries details, and its alert name is looked up through kAlerts and memberName. A message
 * whose status is absent, not a string or not one of the four known texts ends in a FormatError.
 */
#include "core/singbox/model/singbox_status.h"

#include "core/utils/format_error.h"
#include "core/singbox/ffi/core_text.h"
#include "core/utils/value_text.h"

namespace {
// The name lookup searches this list alone, so a new SingboxAlert enumerator must be added here as
// well as in memberName, or its name will not be recognised.
constexpr SingboxAlert kAlerts[] = {SingboxAlert::requestVPNPermission, SingboxAlert::requestNotificationPermission,
                                    SingboxAlert::emptyConfiguration,   SingboxAlert::startCommandServer,
                                    SingboxAlert::createService,        SingboxAlert::startService};

// Ignores case, so "StartService" and "startservice" both give startService. An unknown name gives
// nullopt instead of an error, which lets the stop still be reported, just without an alert.
std::optional<SingboxAlert> alertNamed(const QString &text) {
    const QString lower = text.toLower();
    for (SingboxAlert alert : kAlerts)
        if (memberName(alert).toLower() == lower)
            return alert;
    return std::nullopt;
}

bool textOrNull(const nlohmann::json &value) { return value.is_string() || value.is_null(); }
}  // namespace

QString memberName(SingboxAlert alert) {
    switch (alert) {
    case SingboxAlert::requestVPNPermission: return QStringLiteral("requestVPNPermission");
    case SingboxAlert::requestNotificationPermission: return QStringLiteral("requestNotificationPermission");
    case SingboxAlert::emptyConfiguration: return QStringLiteral("emptyConfiguration");
    case SingboxAlert::startCommandServer: return QStringLiteral("startCommandServer");
    case SingboxAlert::createService: return QStringLiteral("createService");
    case SingboxAlert::startService: return QStringLiteral("startService");
    }
    return {};
}

QString textForm(SingboxAlert alert) { return QStringLiteral("SingboxAlert.") + memberName(alert); }

SingboxStatus SingboxStatus::fromEvent(const nlohmann::json &event) {
    // Yields nullopt for anything but an object with a string under "status"; nullopt equals none
    // of the texts compared below, so such input falls through to the throw.
    const auto status = [&event]() -> std::optional<std::string> {
        if (!event.is_object())
            return std::nullopt;
        auto it = event.find("status");
        if (it == event.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    }();
    if (status == "Stopped") {
        // Details count only when both keys exist and each holds a string or null; otherwise both
        // are dropped and a plain stop results. A stop with an alert but no "message" key
        // therefore loses its alert. The contains checks must come first, because operator[] on a
        // const object requires the key to exist.
        if (event.contains("alert") && event.contains("message") && textOrNull(event["alert"]) &&
            textOrNull(event["message"])) {
            const nlohmann::json &alert = event["alert"];
            const nlohmann::json &message = event["message"];
            return stopped(alert.is_string() ? alertNamed(QString::fromStdString(alert.get<std::string>())) : std::nullopt,
                           message.is_string() ? std::optional(coreTextExcerpt(message.get_ref<const std::string &>()))
                                               : std::nullopt);
        }
        return stopped();
    }
    if (status == "Starting")
        return starting();
    if (status == "Started")
        return started();
    if (status == "Stopping")
        return stopping();
    throw FormatError((QStringLiteral("unexpected status [") + jsonValueText(event) + u']').toStdString());
}

QString SingboxStatus::toString() const {
    switch (m_kind) {
    case Kind::stopped:
        return FieldsText(QStringLiteral("SingboxStatus.stopped"))
            .add("alert", m_alert ? textForm(*m_alert) : QStringLiteral("null"))
            .add("message", m_message)
            .text();
    case Kind::starting: return QStringLiteral("SingboxStatus.starting()");
    case Kind::started: return QStringLiteral("SingboxStatus.started()");
    case Kind::stopping: return QStringLiteral("SingboxStatus.stopping()");
    }
    return {};
}
