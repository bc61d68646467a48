#pragma once

#include "core/failure/failure.h"
#include "core/logger/logger.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

class AppContainer;

// Error dialogs for code that has no view of its own. They show over the page registered as
// the shell's context while it is shown; without one they log "context is null" and show
// nothing. None of them waits for the user. (Toasts of failures are the failure host's.)
class InAppNotificationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_PRES_LOGGER(InAppNotificationController)
public:
    // No default constructor: QML would make its own singleton with it (see qmlSingleton).
    explicit InAppNotificationController(QObject *parent);
    static std::unique_ptr<InAppNotificationController> create(AppContainer &container);
    static InAppNotificationController *create(QQmlEngine *, QJSEngine *);

    // The shell's page registers itself while it is shown (it is forgotten when destroyed).
    Q_INVOKABLE void registerContext(QQuickItem *page);
    Q_INVOKABLE void unregisterContext(QQuickItem *page);
    QQuickItem *context() const { return m_context; }

    void showErrorDialog(const PresentationPair &presentable);

private:
    QQuickItem *shownContext() const;

    QPointer<QQuickItem> m_context;
};
