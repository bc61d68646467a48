/*
 * Translates the core's outbound groups into the proxy model and its commands into results of
 * ProxyFailure. Both watch methods go through follow, differing in their source, in whether hidden
 * members are dropped and in the line logged on an error. Both commands go through command, which
 * folds an answered error and a thrown exception into the same kind of failure.
 */
#include "engine/proxy/proxy_repository.h"

#include "core/container/app_container.h"
#include "core/failure/exception_handler.h"
#include "core/singbox/singbox_service.h"

#include <QHash>

std::unique_ptr<ProxyRepository> ProxyRepository::create(AppContainer &c) {
    return std::make_unique<ProxyRepositoryImpl>(c.get<SingboxService>());
}

QList<ProxyGroupEntity> ProxyRepositoryImpl::toEntities(const QList<SingboxOutboundGroup> &groups, bool dropHidden) {
    // Filled from all groups before any member is converted, because a member can name a group
    // that comes later in the message. With "select" holding "auto", and "auto" having selected
    // "B", the member "auto" gets selectedTag "B".
    QHash<QString, QString> selectedOf;  // a later group of the same tag wins
    for (const auto &group : groups)
        selectedOf.insert(group.tag, group.selected);
    QList<ProxyGroupEntity> entities;
    entities.reserve(groups.size());
    for (const auto &group : groups) {
        ProxyGroupEntity entity{group.tag, group.type, group.selected, {}};
        entity.items.reserve(group.items.size());
        for (const auto &item : group.items) {
            ProxyItemEntity member{item.tag, item.type, item.urlTestDelay, std::nullopt};
            if (auto it = selectedOf.constFind(item.tag); it != selectedOf.constEnd())
                member.selectedTag = *it;
            // Only members are filtered. A group whose members are all hidden stays in the list
            // with no items, and its selected tag is kept even when that member is dropped.
            if (!dropHidden || member.isVisible())
                entity.items.append(std::move(member));
        }
        entities.append(std::move(entity));
    }
    return entities;
}

EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> ProxyRepositoryImpl::follow(
    EventStream<QList<SingboxOutboundGroup>> source, bool dropHidden, QString errorLine) {
    using Out = Result<QList<ProxyGroupEntity>, ProxyFailure>;
    // The handlers capture dropHidden and errorLine by value, since they run after this call has
    // returned. An error event is logged and passed on as an ordinary failure value, so listeners
    // find it in the Result.
    return relayStream<Out>(
        std::move(source),
        [dropHidden](const auto &out, const QList<SingboxOutboundGroup> &groups) { out.add(Out(toEntities(groups, dropHidden))); },
        [errorLine](const auto &out, const QString &error) {
            log().error(errorLine, error);
            out.add(Out(failure(ProxyFailure::unexpected(ErrorObject(error)))));
        });
}

EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> ProxyRepositoryImpl::watchProxies() {
    return follow(m_singbox.watchGroups(), true, QStringLiteral("error watching proxies"));
}

EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> ProxyRepositoryImpl::watchActiveProxies() {
    return follow(m_singbox.watchActiveGroups(), false, QStringLiteral("error watching active proxies"));
}

QCoro::Task<Result<void, ProxyFailure>> ProxyRepositoryImpl::command(QCoro::Task<Result<void, QString>> call) {
    std::optional<ErrorObject> thrown;
    try {
        const auto answer = co_await std::move(call);
        if (!answer)
            co_return failure(ProxyFailure::unexpected(ErrorObject(answer.error())));
        co_return Result<void, ProxyFailure>();
    } catch (...) {
        // The exception is captured inside the handler, while it is still the current one, and
        // answered below as a failure.
        thrown = ErrorObject::fromCurrentException();
    }
    co_return failure(ProxyFailure::unexpected(*thrown));
}

QCoro::Task<Result<void, ProxyFailure>> ProxyRepositoryImpl::urlTest(QString groupTag) {
    QString tag = groupTag;
    // Any other tag is replaced, not refused: urlTest("Node A") logs the warning and then tests
    // "select".
    if (tag != QStringLiteral("auto") && tag != QStringLiteral("select")) {
        log().warning(QStringLiteral("only proxy group can do url test"));
        tag = QStringLiteral("select");
    }
    co_return co_await command(m_singbox.urlTest(tag));
}

QCoro::Task<Result<void, ProxyFailure>> ProxyRepositoryImpl::selectProxy(QString groupTag, QString outboundTag) {
    co_return co_await command(m_singbox.selectOutbound(groupTag, outboundTag));
}
