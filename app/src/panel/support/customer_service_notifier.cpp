/*
 * Keeps a local support-chat page on disk in step with the cached account and subscription, and
 * offers its address once it can be opened. A call to prepare() checks for a web view and starts
 * preparePage(), which reads both records, renders the HTML, writes it through writePage() and
 * then publishes the address with changed(). The flags m_preparing and m_again let one run go at a
 * time and fold requests made meanwhile into a single rerun. Record changes re-enter prepare(),
 * but not before a first call has set m_setUp. Placing the chat window is separate arithmetic that
 * touches none of this state.
 */
#include "panel/support/customer_service_notifier.h"

#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"
#include "panel/cache/cache_manager.h"
#include "panel/utils/panel_format.h"
#include "engine/profile/profile_path_resolver.h"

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
#include <QScreen>
#include <QWindow>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <utility>

CustomerServiceNotifier::CustomerServiceNotifier(CacheManager &cache, std::function<const Translations &()> translations,
                                                 QString pageFile, QString storagePath, WebOnlineEntity page,
                                                 std::function<bool()> webViewAvailable, QObject *parent)
    : QObject(parent), m_services{cache, std::move(translations), std::move(pageFile), std::move(storagePath),
                                  std::move(page), std::move(webViewAvailable)} {
    // The records arrive after sign-in in either order, and change with a purchase or a new
    // account: the page follows them.
    connect(&m_services.cache, &CacheManager::accountRecordsChanged, this, [this] {
        // A change before the first prepare() can be ignored without loss, since that call reads
        // whatever the cache holds by then.
        if (m_setUp)
            prepare();
    });
}

QString CustomerServiceNotifier::userAgent(const QString &defaultAgent) const {
    // An empty default gives the bare name, without a leading space.
    return defaultAgent.isEmpty() ? kUserAgentName : defaultAgent + u' ' + kUserAgentName;
}

QRect CustomerServiceNotifier::placeChatWindow(const QRect &mainFrame, const QRect &available, QSize size,
                                              const QMargins &frame) {
    constexpr int gap = 8;
    // The arithmetic is done on outer sizes, and the frame comes off again at the end: a 400 x 600
    // window with a title bar 30 high takes 400 x 630, or less if the free area is smaller. Since
    // the outer size never exceeds the free area, the upper bounds of the clamps below cannot fall
    // under the lower ones, which std::clamp requires.
    const QSize outer(std::min(size.width() + frame.left() + frame.right(), available.width()),
                      std::min(size.height() + frame.top() + frame.bottom(), available.height()));
    // Computed as x + width because QRect::right() is one less than that.
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    const int top = std::clamp(mainFrame.y(), available.y(), bottom - outer.height());
    // With a free area from 0 to 1920 and no frame, a main window at x 1000, 800 wide, puts the
    // right-hand place at 1808; 1808 + 400 passes 1920, so the left is tried: 1000 - 8 - 400 =
    // 592. At x 100 and 1700 wide the left-hand place would be -308, so the chat goes over the
    // main window at 1800 - 400 = 1400.
    int left = mainFrame.x() + mainFrame.width() + gap;
    if (left + outer.width() > right) {
        left = mainFrame.x() - gap - outer.width();
        if (left < available.x())
            left = std::clamp(mainFrame.x() + mainFrame.width() - outer.width(), available.x(), right - outer.width());
    }
    return QRect(QPoint(left, top), outer).marginsRemoved(frame);
}

QRect CustomerServiceNotifier::chatWindowGeometry(QWindow *main) const {
    const QSize size(400, 600);
    // Without a window or a screen there is nothing to fit to, so the plain size at the origin is
    // returned uncut.
    if (!main || !main->screen())
        return QRect(QPoint(0, 0), size);
    return placeChatWindow(main->frameGeometry(), main->screen()->availableGeometry(), size, main->frameMargins());
}

bool CustomerServiceNotifier::platformWebViewAvailable() {
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtWebEngine/qmldir"));
}

void CustomerServiceNotifier::writePage(const QString &path, const QString &html) {
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot make the folder of the support page");
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves the earlier page whole.
    QSaveFile file(path);
    // The page holds the account's uuid, a credential: only its owner may read it, from the
    // moment it exists.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        throw std::runtime_error(("cannot write the support page: " + file.errorString()).toStdString());
    const QByteArray bytes = html.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write the support page: " + file.errorString()).toStdString());
}

void CustomerServiceNotifier::prepare() {
    m_setUp = true;
    // m_preparing is raised before changed() goes out, so a slot that calls prepare() again lands
    // here and only marks a rerun. Several such requests still give one rerun, which is enough
    // because it reads the records afresh.
    if (m_preparing) {
        m_again = true;
        return;
    }
    m_preparing = true;
    const bool available = m_services.webViewAvailable ? m_services.webViewAvailable() : platformWebViewAvailable();
    if (available != m_available) {
        m_available = available;
        Q_EMIT changed();
    }
    runDetached(preparePage(), QStringLiteral("preparing the support page"));
}

// Withdraws the address, which makes canOpen() false, but keeps m_written: if the same records
// come back while the file is still there, the address is offered again without a write.
void CustomerServiceNotifier::clearPage() {
    if (m_pageUrl.isEmpty())
        return;
    m_pageUrl.clear();
    Q_EMIT changed();
}

QCoro::Task<void> CustomerServiceNotifier::preparePage() {
    QPointer<CustomerServiceNotifier> self(this);
    // However this ends, while the holder is there: a request that came meanwhile runs now.
    struct Done {
        QPointer<CustomerServiceNotifier> self;
        // Runs on each way out, a thrown exception included. m_preparing drops before prepared()
        // so that a slot can start a new run at once, and m_again is cleared as it is read so that
        // the rerun does not repeat itself.
        ~Done() {
            if (!self)
                return;
            self->m_preparing = false;
            Q_EMIT self->prepared();
            if (std::exchange(self->m_again, false))
                self->prepare();
        }
    } done{self};
    // Taken while this object surely exists: the second read below starts after a suspension and
    // before self is checked, so it must not go through m_services.
    CacheManager &cache = m_services.cache;
    QCoro::Task<std::optional<AccountEntity>> readAccount = cache.getUserData();
    const std::optional<AccountEntity> account = co_await std::move(readAccount);
    QCoro::Task<std::optional<SubscribeEntity>> readSubscription = cache.getSubscriptionData();
    std::optional<SubscribeEntity> subscription = co_await std::move(readSubscription);
    if (!self)
        co_return;
    if (!account || !subscription) {
        // Signed out, or the other record is still on its way: it prepares the page when it comes.
        if (account)
            log().info(kMissingRecords);
        clearPage();
        co_return;
    }
    // Works on the coroutine's own copy and has to come before getLocalHtml(), which prints the
    // display fields as it finds them.
    panel_format::updateSubscribeEntityProperties(*subscription, m_services.translations());
    const QString html = m_services.page.getLocalHtml(
        *account, *subscription, m_services.translations().text(QT_TRID_NOOP("customerService.chatUnavailable")));
    // Unchanged HTML is not written again unless the file has gone. m_written is emptied first, so
    // a failed write cannot pass for the current page: rendered HTML is never empty, and the next
    // run tries again.
    if (html != m_written || !QFileInfo::exists(m_services.pageFile)) {
        m_written.clear();
        try {
            writePage(m_services.pageFile, html);
        } catch (...) {
            // The page on disk may no longer match the records, so its address is withdrawn before
            // the exception goes on to the detached runner.
            clearPage();
            throw;
        }
        m_written = html;
    }
    // One turn of the event loop before the address is offered.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
    if (!self)
        co_return;
    // The address depends on the path alone, so a page rewritten at the same path sends no
    // changed(); prepared() is what reports it.
    const QUrl address = QUrl::fromLocalFile(QFileInfo(m_services.pageFile).absoluteFilePath());
    if (address != m_pageUrl) {
        m_pageUrl = address;
        Q_EMIT changed();
    }
}

void registerCustomerServiceHolder(AppContainer &container, std::chrono::milliseconds loaderBound) {
    container.registerHolder<CustomerServiceNotifier>(
        [loaderBound](AppContainer &c, const QVariant &) -> QObject * {
            // The provider is kept by address and asked at each preparation, so a page gets the
            // texts current at that moment; the provider must outlive the notifier.
            TranslationsProvider *translations = &c.get<TranslationsProvider>();
            return new CustomerServiceNotifier(
                c.get<CacheManager>(), [translations]() -> const Translations & { return translations->translations(); },
                c.get<ProfilePathResolver>().webFile(),
                QDir(AppDirectories::getDatabaseDirectory()).filePath(QStringLiteral("webview")),
                WebOnlineEntity::fromConfig(loaderBound));
        },
        std::chrono::milliseconds{0});
}

#include "moc_customer_service_notifier.cpp"
