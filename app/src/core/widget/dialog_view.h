#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <utility>

class QQuickItem;

// Opens a QML dialog view through the overlay host of the window of `context` (OverlayHost.qml,
// which owns it and lets it go once closed) and completes when it has closed (or gone without
// closing, with its host), with the dialog's "answer" property then.
QCoro::Task<QVariant> showDialogView(QQuickItem *context, QUrl view, QVariantMap properties);

namespace dialog_view_detail {
// Relays the end of the dialog view so that a coroutine can wait for it, with the dialog's
// answer as it ended: the coroutine resumes later, when the host may have let the dialog go.
// Only the first end is passed on: a second queued resume would reach a coroutine that has
// finished.
class ClosedRelay : public QObject {
    Q_OBJECT
public:
    explicit ClosedRelay(QObject *dialog) : m_dialog(dialog) {}
    QVariant answer() const { return m_answer; }
public Q_SLOTS:
    void end() {
        if (std::exchange(m_ended, true))
            return;
        if (m_dialog)
            m_answer = m_dialog->property("answer");
        Q_EMIT closed();
    }
Q_SIGNALS:
    void closed();

private:
    QPointer<QObject> m_dialog;
    QVariant m_answer;
    bool m_ended = false;
};
}  // namespace dialog_view_detail
