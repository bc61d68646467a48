#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/utils/type_names.h"
#include "core/singbox/model/proxy_type.h"

#include <QList>
#include <QString>
#include <optional>

// One member of an outbound group as the screens show it.
struct ProxyItemEntity {
    QString tag;  // may carry markers after a "§"
    ProxyType type = ProxyType::unknown;
    qint64 urlTestDelay = 0;             // milliseconds; 0: not tested yet
    std::optional<QString> selectedTag;  // when the member is itself a group: what it selected

    // The tag without its first "§" and what follows, trailing blanks removed.
    QString name() const;
    std::optional<QString> selectedName() const;
    // False for members marked "§hide§".
    bool isVisible() const;

    bool operator==(const ProxyItemEntity &) const = default;
    QString toString() const;
};

struct ProxyGroupEntity {
    QString tag;
    ProxyType type = ProxyType::unknown;
    QString selected;
    QList<ProxyItemEntity> items;

    bool operator==(const ProxyGroupEntity &) const = default;
    QString toString() const;
};

size_t qHash(const ProxyItemEntity &value, size_t seed = 0);
size_t qHash(const ProxyGroupEntity &value, size_t seed = 0);

// The display name rule of a tag: cut at the first "§", trailing white space removed.
QString proxyDisplayName(const QString &tag);

VARCEL_UNEXPECTED_CASE(ProxyUnexpectedFailure);
// Raised while the core is not connected; never reported as a crash.
struct ServiceNotRunning : ExpectedFailure {
    static constexpr const char *caseName = "serviceNotRunning";
    QList<QPair<QString, QString>> fields() const { return {}; }
    bool operator==(const ServiceNotRunning &) const = default;
};

class ProxyFailure : public FailureFamily<ProxyFailure, ProxyUnexpectedFailure, ServiceNotRunning> {
public:
    static constexpr const char *name = "ProxyFailure";
    using FailureFamily::FailureFamily;
    static ProxyFailure serviceNotRunning() { return ProxyFailure(ServiceNotRunning()); }
    PresentationPair present(const Translations &t) const override {
        if (as<ServiceNotRunning>())
            return {t.text(QT_TRID_NOOP("failure.singbox.serviceNotRunning")), std::nullopt};
        return {t.text(QT_TRID_NOOP("failure.unexpected")), std::nullopt};
    }
};

// The member orders of a group, in the sort menu's order.
enum class ProxiesSort { unsorted, name, delay };
template <> struct TypeNameOf<ProxiesSort> { static QString name() { return QStringLiteral("ProxiesSort"); } };
QList<ProxiesSort> proxiesSortValues();
QString memberName(ProxiesSort value);  // "delay"
std::optional<ProxiesSort> memberByName(const QString &name, ProxiesSort);
QString textForm(ProxiesSort value);  // "ProxiesSort.delay"
QString present(ProxiesSort value, const Translations &t);

// The group's members in the order `sort` gives; groups themselves keep their order.
QList<ProxyItemEntity> sortedMembers(QList<ProxyItemEntity> items, ProxiesSort sort);
QList<ProxyGroupEntity> sortedGroups(QList<ProxyGroupEntity> groups, ProxiesSort sort);
