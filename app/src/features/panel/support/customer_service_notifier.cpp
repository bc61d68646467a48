/*
 * Builds the local support page and offers its file address to the web view. prepare() withdraws
 * the old address and starts preparePage(), which reads the account and subscription from the
 * cache, writes the filled page to disk and then sets the new address. changed() announces a new
 * availability or address, while prepared() marks the end of a run, with or without a page.
 */
#include "features/panel/support/customer_service_notifier.h"

#include "features/panel/account/account_entity.h"
#include "features/panel/account/subscribe_entity.h"
#include "features/panel/cache/cache_manager.h"
#include "features/panel/utils/panel_format.h"
#include "features/profile/profile_path_resolver.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/utils/owner_only.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <stdexcept>

CustomerServiceNotifier::CustomerServiceNotifier(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {}

QString CustomerServiceNotifier::userAgent(const QString &defaultAgent) const {
    // A default of "Mozilla/5.0" gives that text, a space and kUserAgentName; an empty default
    // gives the name alone, with no leading space.
    return defaultAgent.isEmpty() ? kUserAgentName : defaultAgent + u' ' + kUserAgentName;
}

bool CustomerServiceNotifier::platformWebViewAvailable() {
    // Looks for the module's qmldir on disk, so the answer comes without loading QtWebEngine.
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtWebEngine/qmldir"));
}

void CustomerServiceNotifier::writePage(const QString &path, const QString &html) {
    // QSaveFile does not create missing folders, so this has to come first.
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot make the folder of the support page");
    // Writes go to a temporary file that commit() renames to `path`. A throw before that discards
    // it and leaves an earlier page as it was.
    QSaveFile file(path);
    // The page holds the account's uuid, a credential: only its owner may read it, from the
    // moment it exists.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        throw std::runtime_error(("cannot write the support page: " + file.errorString()).toStdString());
    const QByteArray bytes = html.toUtf8();
    // Compared in UTF-8 bytes, not characters: "é" counts as 2. A short write is a failure and is
    // not committed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write the support page: " + file.errorString()).toStdString());
}

void CustomerServiceNotifier::prepare() {
    m_available = m_services.webViewAvailable ? m_services.webViewAvailable() : platformWebViewAvailable();
    // Cleared before the new run, so no address is offered until its page is written; if the run
    // fails, it stays empty.
    if (!m_pageUrl.isEmpty())
        m_pageUrl.clear();
    Q_EMIT changed();
    runDetached(preparePage(), QStringLiteral("preparing the support page"));
}

QCoro::Task<void> CustomerServiceNotifier::preparePage() {
    QPointer<CustomerServiceNotifier> self(this);
    // Emitted however this ends, while the holder is there.
    struct Done {
        QPointer<CustomerServiceNotifier> self;
        // Runs on a co_return and on a throw alike. After a full run it comes later than
        // changed(), so m_pageUrl is already set when prepared() is emitted.
        ~Done() {
            if (self)
                Q_EMIT self->prepared();
        }
    } done{self};
    // Bound before the first await, because the second read uses it before `self` is checked.
    CacheManager &cache = m_services.cache;
    QCoro::Task<std::optional<AccountEntity>> readAccount = cache.getUserData();
    const std::optional<AccountEntity> account = co_await std::move(readAccount);
    QCoro::Task<std::optional<SubscribeEntity>> readSubscription = cache.getSubscriptionData();
    std::optional<SubscribeEntity> subscription = co_await std::move(readSubscription);
    // Without an account the run ends quietly and the address stays empty; an account without a
    // subscription is raised as an error below.
    if (!self || !account)
        co_return;
    if (!subscription)
        throw std::runtime_error(kMissingRecords.toStdString());
    // Changes the local record that getLocalHtml reads next, so the order matters.
    panel_format::updateSubscribeEntityProperties(*subscription, m_services.translations());
    writePage(m_services.pageFile, m_services.page.getLocalHtml(*account, *subscription));
    // One turn of the event loop before the address is offered.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
    // The holder may have gone during that turn; the file is then written, but there is nobody to
    // offer it.
    if (!self)
        co_return;
    m_pageUrl = QUrl::fromLocalFile(QFileInfo(m_services.pageFile).absoluteFilePath());
    Q_EMIT changed();
}

void registerCustomerServiceHolder(AppContainer &container) {
    container.registerHolder<CustomerServiceNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // Asks the provider at each call, so the page uses the translations current when it is
            // written.
            TranslationsProvider *translations = &c.get<TranslationsProvider>();
            return new CustomerServiceNotifier({c.get<CacheManager>(),
                                                [translations]() -> const Translations & { return translations->translations(); },
                                                c.get<ProfilePathResolver>().webFile(),
                                                QDir(AppDirectories::getDatabaseDirectory()).filePath(QStringLiteral("webview")),
                                                WebOnlineEntity::fromConfig(),
                                                {}});
        },
        std::chrono::milliseconds{0});
}

#include "moc_customer_service_notifier.cpp"
