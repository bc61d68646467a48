/*
 * Downloads and parses the bootstrap document, clears the old entries, stores a base address, then
 * starts the code settings and the emergency route as detached work. m_value holds the outcome of
 * the first part alone, so a run counts as successful once the address is stored, whatever the
 * detached steps do. Work after a wait uses a copy of m_services, because the notifier may be
 * destroyed meanwhile; a QPointer tells whether it still exists.
 */
#include "panel/domain/domain_notifier.h"

#include "panel/cache/cache_manager.h"
#include "panel/domain/socks_repository.h"
#include "panel/emergency/emergency_route.h"

#include "core/async/detached.h"
#include "core/env/app_config.h"
#include "core/localization/translations_provider.h"
#include "core/utils/format_error.h"
#include "core/utils/value_text.h"
#include "engine/config_option/config_options.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_repository.h"

using namespace std::chrono_literals;

// The member order matters: m_value takes the translations from m_services, which must therefore
// be declared, and so built, before it. The callback announces the new state before the failure.
DomainNotifier::DomainNotifier(SocksRepository &socks, CacheManager &cache, ConfigOptions &options,
                               const Translations &t, EmergencyRoute &emergency, Lazy<ProfileRepository> profiles,
                               QObject *parent)
    : QObject(parent), m_services{socks, cache, options, t, emergency, std::move(profiles)},
      m_route(&m_services.emergency), m_value(m_services.translations, [this] {
          Q_EMIT changed();
          if (m_value.state().hasError())
              Q_EMIT failed();
      }) {
    // Started after the current event, so that whoever made the holder sees every outcome.
    QMetaObject::invokeMethod(this, &DomainNotifier::fetch, Qt::QueuedConnection);
}

// Goes through the QPointer because the reference in m_services would dangle if the route was
// destroyed first.
DomainNotifier::~DomainNotifier() {
    if (m_route)
        m_route->restoreAvailability();
}

void DomainNotifier::fetch() { m_value.load(bootstrap()); }

QCoro::Task<Result<bool, DomainFailure>> DomainNotifier::bootstrap() {
    QPointer<DomainNotifier> self(this);
    const Services services = m_services;
    const QString networkError = services.translations.text(QT_TRID_NOOP("request.networkRequestException"));

    const QString url = AppConfig::apiBaseUrl();
    const auto downloaded = co_await services.socks.getBase64DataFromUrl(url);
    if (!downloaded)
        co_return failure(DomainFailure(DomainExceptionError(networkError)));
    // A run whose notifier is gone stops here, before it touches stored data.
    if (!self)
        co_return failure(DomainFailure::unexpected(QStringLiteral("the bootstrap was abandoned")));

    // The document holds the SOCKS credentials: no log line shows any of it.
    log().info(QStringLiteral("bootstrap document read [%1 characters]").arg(downloaded->size()));
    // Parsing comes before the removals: a malformed document throws here and leaves the stored
    // settings and address as they were.
    const ConfigEntity config = ConfigEntity::fromText(*downloaded);

    // Cleared up front, so that a setting the new document no longer carries does not survive with
    // its old value.
    for (const QString &name : AppConfig::codes())
        if (!name.isEmpty())
            services.cache.removeCode(name);
    // Removed before the choice, so that without a usable entry no earlier address stays behind.
    services.cache.remove(storeKeyText(StoreKey::baseUrl));

    const std::optional<DomainEntity> domain = config.usableDomain();
    if (!domain || !services.cache.setBaseUrl(domain->domain)) {
        const QString why = domain ? QStringLiteral("could not store the base address")
                                   : QStringLiteral("no entry of \"dynamic_domains\" is usable");
        log().warning(QStringLiteral("failed to load socks config"), why);
        co_return failure(DomainFailure(DomainExceptionError(networkError)));
    }

    // A QCoro task starts at once and loadCodes never waits, so the settings are dealt with before
    // loadSocks begins. An exception in loadCodes stays in its task and does not change the result
    // returned below.
    runDetached(loadCodes(config.codeConfigs, services), QStringLiteral("loading the panel's code settings"));
    runDetached(loadSocks(config.socksConfigs, services, self), QStringLiteral("loading the emergency route"));
    co_return true;
}

QCoro::Task<void> DomainNotifier::loadCodes(std::optional<nlohmann::ordered_json> codes, Services services) {
    if (!codes) {
        log().warning(QStringLiteral("code configs is null"));
        co_return;
    }
    try {
        log().info(QStringLiteral("load all codes: ") + jsonValueText(*codes));
        const std::pair<QString, PreferencesNotifier<QString> *> options[] = {
            {AppConfig::codeRemoteDns(), &services.options.remoteDnsAddress},
            {AppConfig::codeDirectDns(), &services.options.directDnsAddress},
            {AppConfig::codeConnectionTestUrl(), &services.options.connectionTestUrl}};
        for (const auto &[name, option] : options) {
            // An empty name switches its row off; an absent or null member leaves the option as it
            // is.
            if (name.isEmpty())
                continue;
            const auto member = codes->find(name.toStdString());
            if (member == codes->end() || member->is_null())
                continue;
            // Given the number 5 for the second option, the first is already updated, the second
            // throws and setCodeData is not reached. Under a name outside this list, setCodeData
            // would store the same number as "5".
            if (!member->is_string())
                throw FormatError(QStringLiteral("the code setting [%1] must be a text").arg(name).toStdString());
            const QString value = QString::fromStdString(member->get<std::string>());
            option->update(value);
            log().info(QStringLiteral("update config: %1, value: %2").arg(name, value));
        }
        services.cache.setCodeData(*codes);
    } catch (const std::exception &e) {
        // Logged here and thrown on, so that the failure also reaches the detached task.
        log().debug(QStringLiteral("load all codes error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<void> DomainNotifier::loadSocks(std::optional<QList<SocksEntity>> servers, Services services,
                                            QPointer<DomainNotifier> owner) {
    if (!AppConfig::emergencyEnabled())
        co_return;
    std::optional<ErrorObject> error;
    try {
        // Starts as a failure without a message; a missing or empty list leaves it so and takes
        // the same way out as a bad port.
        Result<SocksConfigEntity, DomainFailure> config = failure(DomainFailure(DomainExceptionError()));
        if (!servers || servers->isEmpty())
            log().warning(QStringLiteral("socks  list  does not exist"));
        else
            config = SocksConfigEntity::fromSocks(*servers);
        if (!config) {
            error = ErrorObject(config.error());
        } else {
            const QString content = config->toJsonText();
            const QString name = kSocksProfileId;
            const std::optional<QString> id = kSocksProfileId;
            // A route the user turned on stays on: the profile keeps the active mark it has
            // when the repository writes it (not one read before waiting for its turn).
            const std::optional<bool> keepMark;
            // The repository is obtained inside the try, so an exception while making it is
            // recorded like a failed write.
            const auto added =
                co_await services.profiles.get().addByContent(content, keepMark, name, id);
            if (!added) {
                log().warning(QStringLiteral("failed to add socks config"), added.error().toString());
                error = ErrorObject(added.error());
            }
        }
    } catch (...) {
        error = ErrorObject::fromCurrentException();
    }
    if (!error)
        co_return;
    if (owner)
        services.emergency.available();
    log().warning(QStringLiteral("failed to load socks config"), *error);
}

void registerDomainHolder(AppContainer &container) {
    // Only the profiles are passed lazily: with the feature off or no servers listed, this class
    // does not have them made.
    container.registerHolder<DomainNotifier>( [](AppContainer &c, const QVariant &) -> QObject * {
            return new DomainNotifier(c.get<SocksRepository>(), c.get<CacheManager>(), c.get<ConfigOptions>(),
                                      c.get<TranslationsProvider>().translations(), c.get<EmergencyRoute>(),
                                      c.lazy<ProfileRepository>());
        }, 0ms);
}

#include "moc_domain_notifier.cpp"
