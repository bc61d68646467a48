#pragma once

#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <functional>

// Nothing, the success of a core call.
struct CoreDone {
    bool operator==(const CoreDone &) const = default;
};

// A call into the core that is made when run, not when made. Running it waits for the next
// turn of the event loop, then calls the core synchronously: the empty answer yields
// CoreDone, any other answer is the core's error text, word for word. A failure of the
// binding itself (library, symbol, encoding) is thrown from the task.
class CoreCommand {
public:
    explicit CoreCommand(std::function<QString()> call) : m_call(std::move(call)) {}

    QCoro::Task<Result<CoreDone, QString>> run() const;

private:
    std::function<QString()> m_call;
};
