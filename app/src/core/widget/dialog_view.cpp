#include "core/widget/dialog_view.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <stdexcept>

QCoro::Task<QVariant> showDialogView(QQuickItem *context, QUrl view, QVariantMap properties) {
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !context->window())
        throw std::logic_error("the dialog's context is not in a shown view");
    QQmlComponent component(engine, view);
    properties.insert(QStringLiteral("parent"), QVariant::fromValue(context->window()->contentItem()));
    QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog)
        throw std::runtime_error(component.errorString().toStdString());
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(context->window()->contentItem());
    // Not the dialog's child: a dialog that goes without closing must still end the wait. The
    // coroutine resumes inside the relay's signal, so it is deleted later.
    auto *relay = new dialog_view_detail::ClosedRelay();
    QObject::connect(dialog, SIGNAL(closed()), relay, SLOT(end()));
    QObject::connect(dialog, &QObject::destroyed, relay, &dialog_view_detail::ClosedRelay::end);
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(relay, &dialog_view_detail::ClosedRelay::closed);
    relay->deleteLater();
    QVariant answer;
    if (dialog) {
        answer = dialog->property("answer");
        dialog->deleteLater();
    }
    co_return answer;
}

#include "moc_dialog_view.cpp"
