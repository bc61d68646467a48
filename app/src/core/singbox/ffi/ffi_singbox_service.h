#pragma once

#include "core/logger/logger.h"
#include "core/singbox/ffi/command_client.h"
#include "core/singbox/ffi/core_worker.h"
#include "core/singbox/singbox_service.h"

#include <memory>
#include <optional>

class ReceivePort;
class SingboxNativeLibrary;

// The core service over the core library; every core call goes through one CoreWorker.
class FFISingboxService : public SingboxService {
    VARCEL_INFRA_LOGGER(FFISingboxService)
public:
    // Present in the environment (whatever its value) under the test harness: the core is
    // then opened from "libcore/" under the current directory.
    static constexpr const char *kTestHarnessVariable = "VARCEL_TEST";

    FFISingboxService();
    // Calls not yet begun are dropped and never answered; waits for the one running.
    ~FFISingboxService() override;

    void init() override;
    QCoro::Task<CoreAnswer> setup(const AppDirectories &directories, bool debug) override;
    QCoro::Task<CoreAnswer> validateConfigByPath(const QString &path, const QString &tempPath, bool debug) override;
    QCoro::Task<CoreAnswer> changeOptions(const SingboxConfigOption &options) override;
    QCoro::Task<CoreAnswer> start(const QString &configPath, bool disableMemoryLimit) override;
    QCoro::Task<CoreAnswer> stop() override;
    QCoro::Task<CoreAnswer> restart(const QString &configPath, bool disableMemoryLimit) override;
    QCoro::Task<CoreAnswer> selectOutbound(const QString &groupTag, const QString &outboundTag) override;
    QCoro::Task<CoreAnswer> urlTest(const QString &groupTag) override;
    EventStream<SingboxStatus> watchStatus() override;
    EventStream<SingboxStats> watchStats() override;
    EventStream<QList<SingboxOutboundGroup>> watchGroups() override;
    EventStream<QList<SingboxOutboundGroup>> watchActiveGroups() override;

    // The one library of the process, opened at its first use and kept; any thread.
    static Result<std::shared_ptr<SingboxNativeLibrary>, QString> library();
    static QString libraryPath();
    // Forgets the opened library (it stays loaded), so that the next use opens it again.
    static void resetLibraryForTesting();

private:
    using Groups = QList<SingboxOutboundGroup>;

    // The call as a job of the worker: the library opened, then the call made.
    static CoreWorker::Job job(CoreCall call);
    QCoro::Task<CoreAnswer> call(CoreCall call);
    template <class T>
    CommandClient<T> &runningClient(std::shared_ptr<CommandClient<T>> &client, CommandClientKind kind,
                                    typename CommandClient<T>::Decode decode);
    void onStatusMessage(const QByteArray &message);

    // First: destroyed last, after the clients that post to it.
    CoreWorker m_worker;
    std::shared_ptr<ReceivePort> m_statusReceiver;
    std::optional<EventStream<SingboxStatus>> m_status;
    std::shared_ptr<CommandClient<SingboxStats>> m_statsClient;
    std::shared_ptr<CommandClient<Groups>> m_groupsClient;
    std::shared_ptr<CommandClient<Groups>> m_activeGroupsClient;
};
