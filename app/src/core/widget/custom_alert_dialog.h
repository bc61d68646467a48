#pragma once

#include "core/failure/failure.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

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
