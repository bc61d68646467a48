/*
 * Turns core statuses into connection statuses and renders statuses and failures as text. A
 * SingboxStatus enters through fromSingbox, which attaches a ConnectionFailure only for a stopped
 * core that carries an alert. Screen texts go through Translations: the failure's present gives a
 * title and an optional message, the status's present a label alone. format and toString leave
 * Translations out and build fixed strings, adding the failure's own text where there is one.
 */
#include "engine/connection/connection_status.h"

PresentationPair ConnectionFailure::present(const Translations &t) const {
    // The branches are chosen at compile time, so `c.message` is compiled just for the cases built
    // on OptionalMessageFields. The final else takes the unexpected case, and a case newly added
    // to the family lands there too until it gets a branch of its own.
    return std::visit(
        [&t](const auto &c) -> PresentationPair {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, MissingVpnPermission>)
                return {t.text(QT_TRID_NOOP("failure.connectivity.missingVpnPermission")), c.message};
            else if constexpr (std::is_same_v<C, MissingNotificationPermission>)
                return {t.text(QT_TRID_NOOP("failure.connectivity.missingNotificationPermission")), c.message};
            else if constexpr (std::is_same_v<C, MissingPrivilege>)
                return {t.text(QT_TRID_NOOP("failure.singbox.missingPrivilege")),
                        t.text(QT_TRID_NOOP("failure.singbox.missingPrivilegeMsg"))};
            else if constexpr (std::is_same_v<C, MissingGeoAssets>)
                return {t.text(QT_TRID_NOOP("failure.singbox.missingGeoAssets")),
                        t.text(QT_TRID_NOOP("failure.singbox.missingGeoAssetsMsg"))};
            else if constexpr (std::is_same_v<C, InvalidConfigOption>)
                return {t.text(QT_TRID_NOOP("failure.singbox.invalidConfigOptions")), c.message};
            else if constexpr (std::is_same_v<C, InvalidConfig>)
                return {t.text(QT_TRID_NOOP("failure.singbox.invalidConfig")), c.message};
            else
                return {t.text(QT_TRID_NOOP("failure.connectivity.unexpected")), std::nullopt};
        },
        value());
}

ConnectionStatus ConnectionStatus::fromSingbox(const SingboxStatus &status) {
    switch (status.kind()) {
    case SingboxStatus::Kind::starting: return connecting();
    case SingboxStatus::Kind::started: return connected();
    case SingboxStatus::Kind::stopping: return disconnecting();
    case SingboxStatus::Kind::stopped: break;
    }
    // From here on the core is stopped. No alert means an ordinary stop, and the dereference below
    // relies on this check.
    if (!status.alert())
        return disconnected();
    const std::optional<QString> &message = status.message();
    switch (*status.alert()) {
    case SingboxAlert::emptyConfiguration: return disconnected(InvalidConfig(message));
    case SingboxAlert::requestNotificationPermission: return disconnected(MissingNotificationPermission(message));
    case SingboxAlert::requestVPNPermission: return disconnected(MissingVpnPermission(message));
    case SingboxAlert::startCommandServer:
    case SingboxAlert::createService:
    case SingboxAlert::startService:
        // These three alerts share the unexpected case: the message becomes the error when there
        // is one, else the failure is made without details.
        return disconnected(message ? ConnectionFailure::unexpected(*message)
                                    : ConnectionFailure(UnexpectedConnectionFailure()));
    }
    // Reached only for an alert value not listed above, which then reads as a plain disconnect.
    return disconnected();
}

QString ConnectionStatus::present(const Translations &t) const {
    switch (m_kind) {
    // The label ignores m_failure, so a failed connection also reads "connection.tapToConnect";
    // the reason has to come from connectionFailure().
    case Kind::disconnected: return t.text(QT_TRID_NOOP("connection.tapToConnect"));
    case Kind::connecting: return t.text(QT_TRID_NOOP("connection.connecting"));
    case Kind::connected: return t.text(QT_TRID_NOOP("connection.connected"));
    case Kind::disconnecting: return t.text(QT_TRID_NOOP("connection.disconnecting"));
    }
    return {};
}

QString ConnectionStatus::format() const {
    switch (m_kind) {
    case Kind::disconnected:
        return m_failure ? QStringLiteral("CONNECTION FAILURE: ") + m_failure->toString() : QStringLiteral("DISCONNECTED");
    case Kind::connecting: return QStringLiteral("CONNECTING");
    case Kind::connected: return QStringLiteral("CONNECTED");
    case Kind::disconnecting: return QStringLiteral("DISCONNECTING");
    }
    return {};
}

QString ConnectionStatus::toString() const {
    switch (m_kind) {
    case Kind::disconnected:
        return QStringLiteral("ConnectionStatus.disconnected(connectionFailure: %1)")
            .arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    case Kind::connecting: return QStringLiteral("ConnectionStatus.connecting()");
    case Kind::connected: return QStringLiteral("ConnectionStatus.connected()");
    case Kind::disconnecting: return QStringLiteral("ConnectionStatus.disconnecting()");
    }
    return {};
}
