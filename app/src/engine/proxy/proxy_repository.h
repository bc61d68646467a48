#pragma once

#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"
#include "engine/proxy/proxy_entity.h"
#include "core/singbox/model/singbox_outbound_group.h"

#include <QCoroTask>
#include <memory>

class AppContainer;
class SingboxService;

// The one road to the core's outbound groups: its group messages as the proxy model, and the
// two commands on outbounds.
class ProxyRepository {
public:
    virtual ~ProxyRepository() = default;
    static std::unique_ptr<ProxyRepository> create(AppContainer &container);

    // Hidden members left out. Throws the core's text when the client cannot start.
    virtual EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> watchProxies() = 0;
    // Every member.
    virtual EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> watchActiveProxies() = 0;
    // Tests "select" in place of a group other than "auto" or "select".
    virtual QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) = 0;
    virtual QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag, QString outboundTag) = 0;
};

class ProxyRepositoryImpl : public ProxyRepository {
    VARCEL_INFRA_LOGGER(ProxyRepositoryImpl)
public:
    explicit ProxyRepositoryImpl(SingboxService &singbox) : m_singbox(singbox) {}

    // One group message as the proxy model; hidden members dropped when `dropHidden`.
    static QList<ProxyGroupEntity> toEntities(const QList<SingboxOutboundGroup> &groups, bool dropHidden);

    EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> watchProxies() override;
    EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> watchActiveProxies() override;
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) override;
    QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag, QString outboundTag) override;

private:
    EventStream<Result<QList<ProxyGroupEntity>, ProxyFailure>> follow(EventStream<QList<SingboxOutboundGroup>> source,
                                                                      bool dropHidden, QString errorLine);
    QCoro::Task<Result<void, ProxyFailure>> command(QCoro::Task<Result<void, QString>> call);

    SingboxService &m_singbox;
};
