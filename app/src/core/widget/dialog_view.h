#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <utility>

class QQuickItem;

// Opens a QML dialog view over the window of `context` and completes when it has closed (or
// gone without closing, its window destroyed), with the dialog's "answer" property then.
QCoro::Task<QVariant> showDialogView(QQuickItem *context, QUrl view, QVariantMap properties);

namespace dialog_view_detail {
// Relays the end of the dialog view so that a coroutine can wait for it. Only the first end
// is passed on: a second queued resume would reach a coroutine that has finished.
class ClosedRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void end() {
        if (!std::exchange(m_ended, true))
            Q_EMIT closed();
    }
Q_SIGNALS:
    void closed();

private:
    bool m_ended = false;
};
}  // namespace dialog_view_detail
