#pragma once

#include "panel/domain/config_entity.h"
#include "panel/domain/domain_failure.h"
#include "panel/emergency/emergency_route.h"

#include "core/async/async_state.h"
#include "core/container/app_container.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CacheManager;
class ProfileRepository;
class ConfigOptions;
class SocksRepository;

// The sign-in screen's bootstrap: downloads the operator's document ("API_BASE_URL"),
// chooses the panel's base address, then starts, without waiting, storing the panel's code
// settings (three of them overwrite core options) and, when the build enables the emergency
// feature, storing the route's profile "StoreKey.socks". A failed download changes nothing
// stored. The first run starts once the holder is made (after the current event); `fetch`
// runs it again. `failed` comes after every run that ends in an error.
class DomainNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"domain\"")
    VARCEL_APP_LOGGER(DomainNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    static constexpr const char *kHolder = "domain";

    // The profiles are made when a route is first built.
    DomainNotifier(SocksRepository &socks, CacheManager &cache, ConfigOptions &options, const Translations &t,
                   EmergencyRoute &emergency, Lazy<ProfileRepository> profiles, QObject *parent = nullptr);
    // A route this bootstrap could not build is offered again.
    ~DomainNotifier() override;

    AsyncState state() const { return m_value.state(); }
    bool loading() const { return m_value.state().isLoading(); }
    // The failure of the last run, when it failed.
    const std::optional<ErrorObject> &error() const { return m_value.error(); }

    Q_INVOKABLE void fetch();

Q_SIGNALS:
    void changed();
    void failed();

private:
    struct Services {
        SocksRepository &socks;
        CacheManager &cache;
        ConfigOptions &options;
        const Translations &translations;
        EmergencyRoute &emergency;
        Lazy<ProfileRepository> profiles;
    };

    QCoro::Task<Result<bool, DomainFailure>> bootstrap();
    static QCoro::Task<void> loadCodes(std::optional<nlohmann::ordered_json> codes, Services services);
    // `owner` gone, a route that cannot be built is no longer this bootstrap's to withdraw.
    static QCoro::Task<void> loadSocks(std::optional<QList<SocksEntity>> servers, Services services,
                                       QPointer<DomainNotifier> owner);

    Services m_services;
    // The holder may be disposed after the container's services.
    QPointer<EmergencyRoute> m_route;
    AsyncValue<bool> m_value;
};

// Registers "domain" (no linger).
void registerDomainHolder(AppContainer &container);
