#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class AppContainer;

// Which arguments may be links: their schemes (lower case) and their longest length. The app
// hands them over from its link reader; the container has them once start-up provided them.
struct LinkLimits {
    QStringList schemes;
    qsizetype maxLength = 0;
};

// Told of every link of a registered scheme the system hands the running application.
class UrlSchemeListener {
public:
    virtual ~UrlSchemeListener() = default;
    virtual void onUrlReceived(const QString &url) = 0;
};

// The platform's URL-scheme handler: the link that launched the application and the links
// that arrive while it runs. Its operations may throw a platform error.
class UrlSchemeHandler {
public:
    virtual ~UrlSchemeHandler() = default;
    // The platform's handler, reading the launching link with the container's LinkLimits
    // (without them, no argument is a link).
    static std::unique_ptr<UrlSchemeHandler> create(AppContainer &container);

    virtual QCoro::Task<void> registerScheme(QString scheme) = 0;
    virtual void addListener(UrlSchemeListener *listener) = 0;
    virtual void removeListener(UrlSchemeListener *listener) = 0;
    // The link the application was launched with; empty when there was none.
    virtual QCoro::Task<QString> getInitialUrl() = 0;
};

// Linux: the desktop file declares the schemes, so the system starts the program with the
// link as an argument. A start while the client runs hands its link over the single-instance
// channel (see linkMessage), and the running client passes it on with receive().
class LinuxUrlSchemeHandler : public UrlSchemeHandler {
public:
    // Links that come before any listener are kept, at most this many (the newest).
    static constexpr int kMaxPending = 8;

    explicit LinuxUrlSchemeHandler(QString launchingLink) : m_launchingLink(std::move(launchingLink)) {}

    // The first argument after the program's name that is a link of a supported scheme, not
    // longer than a link may be and free of control characters; empty when there is none.
    static QString launchingLinkOf(const QStringList &arguments, const LinkLimits &limits);
    // The single-instance message that hands a link over, and the link such a message carries.
    static QByteArray linkMessage(const QString &link);
    static std::optional<QString> linkOfMessage(const QByteArray &message);

    // A link handed over by a later start: told to every listener, or kept until one comes.
    void receive(const QString &link);

    QCoro::Task<void> registerScheme(QString scheme) override;
    void addListener(UrlSchemeListener *listener) override;
    void removeListener(UrlSchemeListener *listener) override;
    QCoro::Task<QString> getInitialUrl() override;

private:
    QString m_launchingLink;
    QList<UrlSchemeListener *> m_listeners;
    QStringList m_pending;
};
