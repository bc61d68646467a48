#pragma once

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>

#include "support/async.h"

// The items below `root` with that object name, found through the visual tree (delegates of
// views and popups are not QObject children of what shows them). With `visibleOnly`, hidden
// items and everything under them are left out.
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name, bool visibleOnly = false) {
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (visibleOnly && !child->isVisible())
            continue;
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name, visibleOnly);
    }
    return found;
}

// Waits until no navigator in the window is moving a page (a press meanwhile goes nowhere)
// and the shell's page slot has faded in and settled (a grab shows the page as it stays).
inline bool pagesInPlace(QQuickWindow *window, int ms = 5000) {
    return waitUntil(
        [&] {
            for (QQuickItem *item : window->contentItem()->findChildren<QQuickItem *>())
                if ((item->inherits("QQuickStackView") && item->property("busy").toBool()) ||
                    item->property("settling").toBool())
                    return false;
            return true;
        },
        ms);
}
