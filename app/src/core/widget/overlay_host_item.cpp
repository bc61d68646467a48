#include "core/widget/overlay_host_item.h"

#include <QQmlComponent>
#include <QQuickWindow>

namespace {

OverlayHostItem *hostIn(QQuickItem *item) {
    if (auto *host = qobject_cast<OverlayHostItem *>(item))
        return host;
    for (QQuickItem *child : item->childItems())
        if (OverlayHostItem *host = hostIn(child))
            return host;
    return nullptr;
}

}  // namespace

OverlayHostItem::OverlayHostItem(QQuickItem *parent) : QQuickItem(parent) {}

OverlayHostItem *OverlayHostItem::of(const QQuickItem *item) {
    return item && item->window() ? hostIn(item->window()->contentItem()) : nullptr;
}

QObject *OverlayHostItem::open(const QUrl &view, const QVariantMap &properties) {
    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        qWarning("overlay view not made: the host is not in a view");
        return nullptr;
    }
    QQmlComponent component(engine, view);
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(static_cast<QQuickItem *>(this)));
    QObject *made = component.isReady() ? component.createWithInitialProperties(initial, qmlContext(this)) : nullptr;
    if (!made) {
        qWarning("overlay view not made: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    // As a view made by a script: it may end itself (destroy()); its parent keeps it alive.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::JavaScriptOwnership);
    made->setParent(this);
    // A popup goes once closed. Not through a script: one that closes as it is destroyed (with
    // its window) would meet a view already gone.
    if (made->metaObject()->indexOfSignal("closed()") >= 0 && made->metaObject()->indexOfMethod("open()") >= 0) {
        connect(made, SIGNAL(closed()), made, SLOT(deleteLater()));
        QMetaObject::invokeMethod(made, "open");
    }
    return made;
}

#include "moc_overlay_host_item.cpp"
