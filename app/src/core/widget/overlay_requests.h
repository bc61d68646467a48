#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class AppContainer;

// Views that may outlive the page that asks for them (a prompt that stays after its page is
// left, something that follows an action to its end): a page asks here, and the window's
// overlay host makes the view in its own context and keeps it until it ends. Nothing that
// such a view needs may belong to the page.
class OverlayRequests : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Overlays)
    QML_SINGLETON
public:
    // No default constructor: QML would make its own singleton with it (see qmlSingleton).
    explicit OverlayRequests(QObject *parent);
    static std::unique_ptr<OverlayRequests> create(AppContainer &container);
    static OverlayRequests *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // `view`: a QML file's address (Qt.resolvedUrl in the asking view); `properties` are set
    // as it is made. A popup is opened at once and goes when it has closed; any other view
    // ends itself (destroy()) when it is done.
    Q_INVOKABLE void open(const QUrl &view, const QVariantMap &properties = {});

Q_SIGNALS:
    void openRequested(const QUrl &view, const QVariantMap &properties);
};
