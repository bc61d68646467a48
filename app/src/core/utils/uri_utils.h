#pragma once

#include "core/logger/logger.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The one opener of outside addresses (payment pages, notice links and every other address
// the panel hands over): only a well-formed http or https address with a host, or a mailto
// address, of bounded length and without control characters, goes to the desktop. Anything else (a file path, this
// client's own deep-link schemes, a wallet's payload, "javascript:") is logged as an address
// that cannot be opened and shows the error toast "request.illegalRequest".
class UriUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(UriUtils)
public:
    // Longer addresses are refused; payment pages with their query stay far below.
    static constexpr qsizetype kMaxAddressLength = 16 * 1024;

    // What hands an accepted address to the platform; tests put a recording form in place.
    using Launcher = std::function<bool(const QUrl &)>;
    // Installs `launcher` (nothing: the desktop's browser again) and answers the one before.
    static Launcher setLauncher(Launcher launcher);

    using QObject::QObject;
    // Whether the address was handed to the platform; never fails.
    Q_INVOKABLE static bool tryLaunch(const QUrl &uri);
    // The same for an address as the panel sent it, parsed strictly.
    Q_INVOKABLE static bool tryLaunchText(const QString &address);

    // Whether the text may be opened: http or https with a host or mailto, no control characters,
    // at most kMaxAddressLength characters.
    static bool isOpenable(const QString &address);
};
