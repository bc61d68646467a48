#include "core/widget/in_app_notification_controller.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/widget/custom_alert_dialog.h"
#include "core/widget/custom_toast.h"

#include <QQuickWindow>

InAppNotificationController::InAppNotificationController(ToastOverlay *toasts, QObject *parent)
    : QObject(parent), m_toasts(toasts) {}

std::unique_ptr<InAppNotificationController> InAppNotificationController::create(AppContainer &container) {
    return std::make_unique<InAppNotificationController>(&container.get<ToastOverlay>());
}

InAppNotificationController *InAppNotificationController::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<InAppNotificationController>();
}

void InAppNotificationController::registerContext(QQuickItem *page) { m_context = page; }

void InAppNotificationController::unregisterContext(QQuickItem *page) {
    if (m_context == page)
        m_context = nullptr;
}

QQuickItem *InAppNotificationController::shownContext() const {
    if (!m_context || !m_context->window()) {
        log().warning(QStringLiteral("context is null"));
        return nullptr;
    }
    return m_context;
}

void InAppNotificationController::showErrorToast(const QString &message) {
    if (QQuickItem *context = shownContext())
        showToast(context, message);
}

void InAppNotificationController::showToast(QQuickItem *, const QString &message) {
    // One overlay per window: the context only says that a shell is shown.
    m_toasts->show(CustomToast::error(message));
}

void InAppNotificationController::showErrorDialog(const PresentationPair &presentable) {
    if (QQuickItem *context = shownContext())
        runDetached(CustomAlertDialog::fromErr(presentable).show(context), QStringLiteral("error dialog"));
}

#include "moc_in_app_notification_controller.cpp"
