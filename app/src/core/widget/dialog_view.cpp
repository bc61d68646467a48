#include "core/widget/dialog_view.h"

#include "core/widget/overlay_host_item.h"

#include <QCoroSignal>
#include <stdexcept>

QCoro::Task<QVariant> showDialogView(QQuickItem *context, QUrl view, QVariantMap properties) {
    OverlayHostItem *host = OverlayHostItem::of(context);
    if (!host)
        throw std::logic_error("the dialog's context is not in a shown view with an overlay host");
    QPointer<QObject> dialog = host->open(view, properties);
    if (!dialog)
        throw std::runtime_error("the dialog view could not be made: " + view.toString().toStdString());
    // Not the dialog's child: a dialog that goes without closing (with its host) must still
    // end the wait. The coroutine resumes inside the relay's signal, so it is deleted later.
    auto *relay = new dialog_view_detail::ClosedRelay(dialog);
    QObject::connect(dialog, SIGNAL(closed()), relay, SLOT(end()));
    QObject::connect(dialog, &QObject::destroyed, relay, &dialog_view_detail::ClosedRelay::end);
    co_await qCoro(relay, &dialog_view_detail::ClosedRelay::closed);
    relay->deleteLater();
    co_return relay->answer();
}

#include "moc_dialog_view.cpp"
