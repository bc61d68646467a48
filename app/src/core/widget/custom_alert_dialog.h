#pragma once

#include "core/failure/failure.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

class QQuickItem;

// A modal message: an optional title and the message, closed with OK.
struct CustomAlertDialog {
    std::optional<QString> title;
    QString message;

    // With a message: the pair's type is the title. Without: no title, the type is the message.
    static CustomAlertDialog fromErr(const PresentationPair &pair);

    // Shows the dialog over the window of `context`; completes when it has closed.
    QCoro::Task<void> show(QQuickItem *context) const;

    bool operator==(const CustomAlertDialog &) const = default;
};

namespace custom_alert_dialog_detail {
// Relays the end of the dialog view (closed, or destroyed while open) so that a coroutine
// can wait for it. Only the first end is passed on: a second queued resume would reach a
// coroutine that has finished.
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
}  // namespace custom_alert_dialog_detail
