#include "core/widget/confirmation_dialog.h"

#include "core/router/app_routes.h"
#include "core/widget/dialog_view.h"

QCoro::Task<bool> showConfirmationDialog(QQuickItem *context, QString title, QString message, QString icon) {
    // Built apart from the co_await: GCC 12 miscompiles a braced list among its operands.
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("icon"), icon);
    const QVariant answer = co_await showDialogView(
        context, QUrl(Routes::viewUrl(u"core/widget/ConfirmationDialog.qml")), properties);
    co_return answer.toBool();
}
