/*
 * Turns a failure's type and message into a modal dialog and waits for it to close, ignoring the
 * answer showDialogView returns.
 */
#include "core/widget/custom_alert_dialog.h"

#include "core/router/app_routes.h"
#include "core/widget/dialog_view.h"

namespace {
const QUrl kDialogView(Routes::viewUrl(u"core/widget/CustomAlertDialog.qml"));
}

CustomAlertDialog CustomAlertDialog::fromErr(const PresentationPair &pair) {
    if (pair.message)
        return {pair.type, *pair.message};
    return {std::nullopt, pair.type};
}

QCoro::Task<void> CustomAlertDialog::show(QQuickItem *context) const {
    // Built apart from the co_await: GCC 12 miscompiles a braced list among its operands.
    QVariantMap properties;
    // Members are read before the co_await because showErrorDialog calls this on a temporary: the
    // task starts at the call, but the object is gone once it suspends. Code after the wait must
    // not touch them.
    properties.insert(QStringLiteral("title"), title.value_or(QString()));
    properties.insert(QStringLiteral("message"), message);
    co_await showDialogView(context, kDialogView, properties);
}
