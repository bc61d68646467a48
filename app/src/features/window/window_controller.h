#pragma once

#include "core/container/app_container.h"
#include "features/window/window_notifier.h"

#include <QQmlEngine>

// Views reach the main window's holder through this singleton: the container's instance.
struct WindowControllerForeign {
    Q_GADGET
    QML_FOREIGN(WindowNotifier)
    QML_SINGLETON
    QML_NAMED_ELEMENT(WindowController)
public:
    static WindowNotifier *create(QQmlEngine *, QJSEngine *) {
        auto *notifier = &AppContainer::root()->get<WindowNotifier>();
        QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
        return notifier;
    }
};
