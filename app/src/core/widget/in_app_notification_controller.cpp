/*
 * Shows error dialogs from code without a view, over the one page currently registered. The page
 * is held by a weak pointer, so a destroyed page reads as null.
 */
#include "core/widget/in_app_notification_controller.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/widget/custom_alert_dialog.h"

#include <QQuickWindow>

InAppNotificationController::InAppNotificationController(QObject *parent) : QObject(parent) {}

std::unique_ptr<InAppNotificationController> InAppNotificationController::create(AppContainer &) {
    return std::make_unique<InAppNotificationController>(nullptr);
}

InAppNotificationController *InAppNotificationController::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<InAppNotificationController>();
}

void InAppNotificationController::registerContext(QQuickItem *page) { m_context = page; }

void InAppNotificationController::unregisterContext(QQuickItem *page) {
    // Only the current page can clear the context. If page B registers before page A unregisters,
    // A's late call leaves B in place.
    if (m_context == page)
        m_context = nullptr;
}

QQuickItem *InAppNotificationController::shownContext() const {
    // A page outside a window counts as no context, since showDialogView would throw for it.
    if (!m_context || !m_context->window()) {
        log().warning(QStringLiteral("context is null"));
        return nullptr;
    }
    return m_context;
}

void InAppNotificationController::showErrorDialog(const PresentationPair &presentable) {
    // The dialog runs detached, so the caller continues at once and does not learn when it closes.
    if (QQuickItem *context = shownContext())
        runDetached(CustomAlertDialog::fromErr(presentable).show(context), QStringLiteral("error dialog"));
}

#include "moc_in_app_notification_controller.cpp"
