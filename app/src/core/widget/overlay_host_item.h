#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

// The window's overlay host (its view: OverlayHost.qml, placed once in the root view): makes
// the views that may outlive the page that asked for them in its own context, which lives as
// long as the window's content. Views ask through Overlays, C++ through showDialogView.
class OverlayHostItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OverlayHostItem(QQuickItem *parent = nullptr);

    // Makes `view` (a QML file's address) with `properties` set as it is made, over the pages
    // but inside the root view, so that it takes the application's theme. A popup is opened at
    // once and goes once it has closed, or with the host; any other view ends itself. The
    // view made, or null when it could not be made.
    Q_INVOKABLE QObject *open(const QUrl &view, const QVariantMap &properties = {});

    // The host of the window that shows `item`, or null.
    static OverlayHostItem *of(const QQuickItem *item);
};
