#include "core/async/background.h"

QThreadPool &backgroundPool() {
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool();  // lives as long as the process: its threads may outlast statics
        made->setMaxThreadCount(2);
        made->setExpiryTimeout(5000);
        made->setObjectName(QStringLiteral("background"));
        return made;
    }();
    return *pool;
}
