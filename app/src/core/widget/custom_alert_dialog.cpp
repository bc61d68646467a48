#include "core/widget/custom_alert_dialog.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <stdexcept>

namespace {
const QUrl kDialogView(QStringLiteral("qrc:/qt/qml/Varcel/src/core/widget/CustomAlertDialog.qml"));
}

CustomAlertDialog CustomAlertDialog::fromErr(const PresentationPair &pair) {
    if (pair.message)
        return {pair.type, *pair.message};
    return {std::nullopt, pair.type};
}

QCoro::Task<void> CustomAlertDialog::show(QQuickItem *context) const {
    QQmlEngine *engine = qmlEngine(context);
    if (!engine || !context->window())
        throw std::logic_error("the dialog's context is not in a shown view");
    QQmlComponent component(engine, kDialogView);
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("title"), title.value_or(QString())},
         {QStringLiteral("message"), message},
         {QStringLiteral("parent"), QVariant::fromValue(context->window()->contentItem())}});
    if (!dialog)
        throw std::runtime_error(component.errorString().toStdString());
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(context->window()->contentItem());
    // Not the dialog's child: a dialog that goes without closing (its window destroyed) must
    // still end the wait. The coroutine resumes inside the relay's signal, so it is deleted later.
    auto *relay = new custom_alert_dialog_detail::ClosedRelay();
    QObject::connect(dialog, SIGNAL(closed()), relay, SLOT(end()));
    QObject::connect(dialog, &QObject::destroyed, relay, &custom_alert_dialog_detail::ClosedRelay::end);
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(relay, &custom_alert_dialog_detail::ClosedRelay::closed);
    relay->deleteLater();
    if (dialog)
        dialog->deleteLater();
}
