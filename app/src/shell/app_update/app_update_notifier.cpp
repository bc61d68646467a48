/*
 * Compares the installed version with the update feed and reports the outcome, either as a
 * published state or through the new-version dialog. Both paths read through a shared checker:
 * checkForUpdates reuses a feed already read and publishes its steps, while alert reads afresh and
 * leaves the state alone. The coroutines hold their own reference to the checker and a guarded
 * pointer to the notifier, since a language change may replace the first and destruction may end
 * the second while a read is under way.
 */
#include "shell/app_update/app_update_notifier.h"

#include "shell/app_update/new_version_dialog.h"
#include "shell/app_update/update_checker.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/localization/locale_preferences.h"

#include <QPointer>

// status() casts one enum to the other by number, so a value moved in only one of them must stop
// the build.
static_assert(int(AppUpdateState::Kind::initial) == int(AppUpdateNotifier::Kind::Initial) &&
              int(AppUpdateState::Kind::disabled) == int(AppUpdateNotifier::Kind::Disabled) &&
              int(AppUpdateState::Kind::checking) == int(AppUpdateNotifier::Kind::Checking) &&
              int(AppUpdateState::Kind::available) == int(AppUpdateNotifier::Kind::Available) &&
              int(AppUpdateState::Kind::notAvailable) == int(AppUpdateNotifier::Kind::NotAvailable) &&
              int(AppUpdateState::Kind::failed) == int(AppUpdateNotifier::Kind::Failed));

// Members are built in declaration order, not in the order written: m_info precedes m_checker,
// which needs its version, and m_feed follows, so feed is moved from only after the checker has
// received it.
AppUpdateNotifier::AppUpdateNotifier(AppInfoEntity info, QUrl feed, NewVersionDialog &dialog, QObject *parent)
    : QObject(parent), m_info(std::move(info)), m_dialog(dialog),
      m_checker(std::make_shared<UpdateChecker>(feed, m_info.version, this)), m_feed(std::move(feed)) {}

AppUpdateNotifier::~AppUpdateNotifier() = default;

std::unique_ptr<AppUpdateNotifier> AppUpdateNotifier::create(AppContainer &container) {
    auto notifier = std::make_unique<AppUpdateNotifier>(container.get<AppInfoEntity>(), QUrl(AppConfig::appCastUrl()),
                                                        container.get<NewVersionDialog>());
    AppUpdateNotifier *self = notifier.get();
    QObject::connect(&container.get<LocalePreferences>(), &LocalePreferences::changed, self,
                     [self] { self->languageChanged(); });
    return notifier;
}

AppUpdateNotifier *AppUpdateNotifier::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<AppUpdateNotifier>();
}

bool AppUpdateNotifier::namesFeed() const {
    return m_feed.isValid() && !m_feed.host().isEmpty() &&
           (m_feed.scheme() == QLatin1String("http") || m_feed.scheme() == QLatin1String("https"));
}

void AppUpdateNotifier::publish(AppUpdateState state) {
    // The state is replaced before the signal so that handlers reading status() see the new one.
    m_state = std::move(state);
    Q_EMIT answered();
}

RemoteVersionEntity AppUpdateNotifier::versionInfo(const AppcastItem &item) const {
    RemoteVersionEntity info;
    info.version = item.version;
    info.buildNumber = m_checker->installedVersion();
    info.url = item.url;
    info.publishedAt = QDateTime::currentDateTimeUtc();
    info.flavor = Environment::prod;
    info.releaseNotes = item.releaseNotes;
    return info;
}

QCoro::Task<AppUpdateState> AppUpdateNotifier::checkForUpdates() {
    const QPointer<AppUpdateNotifier> self(this);
    log().debug(QStringLiteral("checking for update"));
    publish(AppUpdateState::checking());
    if (m_info.release != Release::general) {
        log().debug(QStringLiteral("custom update checkers are not allowed for [%1] release").arg(memberName(m_info.release)));
        publish(AppUpdateState::disabled());
        co_return AppUpdateState::disabled();
    }
    if (!namesFeed()) {
        log().debug(QStringLiteral("this build names no update feed"));
        publish(AppUpdateState::disabled());
        co_return AppUpdateState::disabled();
    }
    // A checker that has read no feed yet would answer "no" without knowing.
    const std::shared_ptr<UpdateChecker> checker = m_checker;
    if (!checker->hasFeed()) {
        QCoro::Task<Result<void, QString>> reading = checker->read();
        const Result<void, QString> read = co_await std::move(reading);
        // The notifier may have been destroyed during the read; publishing would then touch freed
        // members, so the caller only gets failed.
        if (!self)
            co_return AppUpdateState::failed();
        if (!read) {
            log().warning(QStringLiteral("the update check failed"), read.error());
            publish(AppUpdateState::failed());
            co_return AppUpdateState::failed();
        }
    }
    const std::optional<AppcastItem> newer = checker->newerRelease();
    AppUpdateState outcome = newer ? AppUpdateState::available(versionInfo(*newer)) : AppUpdateState::notAvailable();
    publish(outcome);
    co_return outcome;
}

namespace {
// Drops the returned state, which checkForUpdates has already published, to give the detached run
// a task without a value.
QCoro::Task<void> answerDropped(QCoro::Task<AppUpdateState> checking) { co_await std::move(checking); }
}  // namespace

void AppUpdateNotifier::check() { runDetached(answerDropped(checkForUpdates()), QStringLiteral("checking for updates")); }

void AppUpdateNotifier::offerInDialog() {
    // Only an available state carries version details, so in any other state this does nothing.
    if (m_state.versionInfo())
        m_dialog.show(m_info.presentVersion(), *m_state.versionInfo(), false);
}

QCoro::Task<void> AppUpdateNotifier::alert() {
    const QPointer<AppUpdateNotifier> self(this);
    if (!checksAllowed())
        co_return;
    const std::shared_ptr<UpdateChecker> checker = m_checker;
    QCoro::Task<Result<void, QString>> reading = checker->read();
    const Result<void, QString> read = co_await std::move(reading);
    if (!self)
        co_return;
    if (!read) {
        log().info(QStringLiteral("no update alert: the feed was not read"), read.error());
        co_return;
    }
    const std::optional<AppcastItem> newer = checker->newerRelease();
    // Versions are remembered by the feed's text: after 1.2.0 was alerted, a language change reads
    // the feed again, finds 1.2.0 in the set and stops here.
    if (!newer || m_alerted.contains(newer->version))
        co_return;
    m_alerted.insert(newer->version);
    m_dialog.show(m_info.presentVersion(), versionInfo(*newer), true);
}

void AppUpdateNotifier::startAlerts() {
    // The flag is never reset: it blocks a second start and tells languageChanged that alerts are
    // wanted.
    if (m_alerting)
        return;
    m_alerting = true;
    runDetached(alert(), QStringLiteral("the update alert"));
}

void AppUpdateNotifier::languageChanged() {
    // Reads under way keep the old checker through their own shared pointer and finish on it.
    m_checker = std::make_shared<UpdateChecker>(m_feed, m_info.version, this);
    if (m_alerting)
        runDetached(alert(), QStringLiteral("the update alert"));
}

#include "moc_app_update_notifier.cpp"
