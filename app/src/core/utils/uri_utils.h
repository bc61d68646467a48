#pragma once

#include "core/logger/logger.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Opens an address in an outside application (the system browser for web addresses).
class UriUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(UriUtils)
public:
    using QObject::QObject;
    // Whether the address was handed to the platform; never fails.
    Q_INVOKABLE static bool tryLaunch(const QUrl &uri);
};
