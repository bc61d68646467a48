#pragma once

#include <QList>
#include <QQuickItem>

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
