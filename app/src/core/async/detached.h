#pragma once

#include <QCoroTask>
#include <QString>

// Starts work that nobody awaits. QCoro drops the exception of a task nobody awaits, so
// whatever the work throws is logged here as a platform error naming `what`.
void runDetached(QCoro::Task<void> work, QString what);
