#pragma once

#include "core/logger/logger.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The one opener of outside addresses (payment pages, notice links, downloads): each caller
// names the schemes it allows. Only a well-formed address of an allowed scheme (http and
// https with a host, mailto with an address), of bounded length and without control
// characters, goes to the desktop. Anything else (a file path, this client's own deep-link
// schemes, a wallet's payload, "javascript:") is logged as an address that cannot be opened
// and reported as `refused`, which the window's failure host shows as the error toast
// "request.illegalRequest".
class UriUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(UriUtils)
public:
    // Longer addresses are refused; payment pages with their query stay far below.
    static constexpr qsizetype kMaxAddressLength = 16 * 1024;

    // Payment pages and downloads.
    static const QStringList &webSchemes();
    // Links in panel texts: web pages and mail.
    static const QStringList &linkSchemes();

    enum class Launch {
        opened,   // handed to the desktop
        refused,  // not an address the caller allows (reported as `refused`)
        failed,   // allowed, but the desktop could not open it (no browser, for one)
    };

    // What hands an accepted address to the platform; tests put a recording form in place.
    using Launcher = std::function<bool(const QUrl &)>;
    // Installs `launcher` (nothing: the desktop's browser again) and answers the one before.
    static Launcher setLauncher(Launcher launcher);

    // The one instance, which QML's UriUtils also is: it reports the refusals.
    static UriUtils &instance();
    static UriUtils *create(QQmlEngine *, QJSEngine *);

    static Launch launch(const QString &address, const QStringList &schemes);
    // Whether the address was handed to the platform; never fails.
    Q_INVOKABLE static bool tryLaunch(const QUrl &uri, const QStringList &schemes);
    // The same for an address as the panel sent it, parsed strictly.
    Q_INVOKABLE static bool tryLaunchText(const QString &address, const QStringList &schemes);

    // Whether the text may be opened: one of `schemes` (lower case), http and https with a
    // host, mailto with an address; no control characters, at most kMaxAddressLength
    // characters.
    static bool isOpenable(const QString &address, const QStringList &schemes);

Q_SIGNALS:
    // An address was refused: not one the caller allows.
    void refused();

private:
    UriUtils() = default;
};
