#pragma once

#include "panel/support/web_online_entity.h"

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppContainer;
class CacheManager;
class QWindow;
class Translations;

// The support chat button's state: the local page written from the cached account and plan
// when a button is set up, and again whenever either record changes, and what a chat window
// needs (the page's address, the web view's storage folder). Leased as "customerService" by
// each chat button.
class CustomerServiceNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"customerService\"")
    VARCEL_APP_LOGGER(CustomerServiceNotifier)
    Q_PROPERTY(bool webViewAvailable READ webViewAvailable NOTIFY changed)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY changed)
    Q_PROPERTY(QString storagePath READ storagePath CONSTANT)
public:
    static constexpr const char *kHolder = "customerService";

    static inline const QString kMissingRecords =
        QStringLiteral("Subscribe or account entity must be initialized before loading local HTML");
    // Added to the web view's own user agent.
    static inline const QString kUserAgentName = QStringLiteral("WebviewExample/1.0.0");

    // `pageFile` is where the page is written, `storagePath` the web view's data folder;
    // without `webViewAvailable` the platform is asked whether it has a web view.
    CustomerServiceNotifier(CacheManager &cache, std::function<const Translations &()> translations, QString pageFile,
                            QString storagePath, WebOnlineEntity page, std::function<bool()> webViewAvailable = {},
                            QObject *parent = nullptr);

    bool webViewAvailable() const { return m_available; }
    QUrl pageUrl() const { return m_pageUrl; }
    QString storagePath() const { return m_services.storagePath; }
    Q_INVOKABLE QString userAgent(const QString &defaultAgent) const;

    // Sets the button up: asks whether a web view is there, then writes the page from the
    // records cached now, once both the account and the subscription are there (until then
    // nothing opens). From then on every change of either record prepares the page again.
    Q_INVOKABLE void prepare();
    // Whether a press opens a window: a web view is there and a page was written.
    Q_INVOKABLE bool canOpen() const { return m_available && m_pageUrl.isValid() && !m_pageUrl.isEmpty(); }

    // A chat window's place (its inner area) beside the main window: on its right, else on its
    // left, where it fits on the screen; else over the main window at its right edge. Always
    // within `available` (the screen's free area), its size cut to fit. `frame` is what the
    // window manager adds around a window (nothing without one).
    static QRect placeChatWindow(const QRect &mainFrame, const QRect &available, QSize size, const QMargins &frame);
    // The same for a window of the Part's 400 x 600 beside `main`, on its screen.
    Q_INVOKABLE QRect chatWindowGeometry(QWindow *main) const;

    // Whether this machine has the web view (its QML module is installed).
    static bool platformWebViewAvailable();
    // Writes the page atomically, owner-only; throws std::runtime_error when it cannot.
    static void writePage(const QString &path, const QString &html);

Q_SIGNALS:
    void changed();
    // Each preparation, done (the page written or not).
    void prepared();

private:
    struct Services {
        CacheManager &cache;
        std::function<const Translations &()> translations;
        QString pageFile;
        QString storagePath;
        WebOnlineEntity page;
        std::function<bool()> webViewAvailable;
    };
    QCoro::Task<void> preparePage();
    void clearPage();

    Services m_services;
    bool m_available = false;
    QUrl m_pageUrl;
    bool m_setUp = false;      // a button asked for the page: record changes prepare it again
    bool m_preparing = false;  // one preparation at a time; a request meanwhile runs once after it
    bool m_again = false;
    QString m_written;  // the page as last written
};

// `loaderBound`: how long the page waits for the chat service's loader script.
void registerCustomerServiceHolder(AppContainer &container,
                                   std::chrono::milliseconds loaderBound = WebOnlineEntity::kLoaderBound);
