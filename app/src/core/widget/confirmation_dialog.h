#pragma once

#include <QCoroTask>
#include <QString>

class QQuickItem;

// A yes/no question over the window of `context`; a tap outside does not close it. Answers
// true for OK, false for Cancel or a dialog that went without an answer. `icon` is a code
// point of the Icons font, or empty.
QCoro::Task<bool> showConfirmationDialog(QQuickItem *context, QString title, QString message, QString icon = {});
