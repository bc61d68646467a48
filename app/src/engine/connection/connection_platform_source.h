#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class AppContainer;

// Checks of the platform before the core is driven.
class ConnectionPlatformSource {
public:
    virtual ~ConnectionPlatformSource() = default;
    static std::unique_ptr<ConnectionPlatformSource> create(AppContainer &container);

    // Whether the process runs with administrator privilege (TUN mode needs it).
    virtual QCoro::Task<bool> checkPrivilege() = 0;
};

class ConnectionPlatformSourceImpl : public ConnectionPlatformSource {
    VARCEL_INFRA_LOGGER(ConnectionPlatformSourceImpl)
public:
    // `effectiveUserId` throws when the id cannot be read; that counts as administrator.
    explicit ConnectionPlatformSourceImpl(std::function<unsigned()> effectiveUserId);
    QCoro::Task<bool> checkPrivilege() override;

private:
    std::function<unsigned()> m_effectiveUserId;
};
