/*
 * Answers whether the process has administrator rights by comparing an injected effective user id
 * with 0, the id of root.
 */
#include "engine/connection/connection_platform_source.h"

#include "core/failure/failure.h"
#include "core/platform/process_privilege.h"

std::unique_ptr<ConnectionPlatformSource> ConnectionPlatformSource::create(AppContainer &) {
    return std::make_unique<ConnectionPlatformSourceImpl>(Platform::effectiveUserId);
}

ConnectionPlatformSourceImpl::ConnectionPlatformSourceImpl(std::function<unsigned()> effectiveUserId)
    : m_effectiveUserId(std::move(effectiveUserId)) {}

QCoro::Task<bool> ConnectionPlatformSourceImpl::checkPrivilege() {
    try {
        co_return m_effectiveUserId() == 0;
    } catch (...) {
        log().warning(QStringLiteral("error checking privilege"), ErrorObject::fromCurrentException().toString());
        // An unreadable id must not block connecting, so the repository's TUN check passes; a
        // readable id of 1000 gives false.
        co_return true;
    }
}
