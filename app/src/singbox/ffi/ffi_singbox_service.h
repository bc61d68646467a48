#pragma once

#include "core/logger/logger.h"
#include "singbox/ffi/command_client.h"
#include "singbox/singbox_service.h"

#include <memory>
#include <optional>

class ReceivePort;
class SingboxNativeLibrary;

// The core service over the core library.
class FFISingboxService : public SingboxService {
    VARCEL_INFRA_LOGGER(FFISingboxService)
public:
    // Present in the environment (whatever its value) under the test harness: the core is
    // then opened from "libcore/" under the current directory.
    static constexpr const char *kTestHarnessVariable = "VARCEL_TEST";

    FFISingboxService() = default;
    ~FFISingboxService() override;

    void init() override;
    CoreCommand setup(const AppDirectories &directories, bool debug) override;
    CoreCommand validateConfigByPath(const QString &path, const QString &tempPath, bool debug) override;
    CoreCommand changeOptions(const SingboxConfigOption &options) override;
    CoreCommand start(const QString &configPath, bool disableMemoryLimit) override;
    CoreCommand stop() override;
    CoreCommand restart(const QString &configPath, bool disableMemoryLimit) override;
    EventStream<SingboxStatus> watchStatus() override;
    EventStream<SingboxStats> watchStats() override;
    EventStream<QList<SingboxOutboundGroup>> watchGroups() override;
    EventStream<QList<SingboxOutboundGroup>> watchActiveGroups() override;
    CoreCommand selectOutbound(const QString &groupTag, const QString &outboundTag) override;
    CoreCommand urlTest(const QString &groupTag) override;

    // The one library of the process, opened at its first use and kept.
    static std::shared_ptr<SingboxNativeLibrary> library();
    static QString libraryPath();
    // Forgets the opened library (it stays loaded), so that the next use opens it again.
    static void resetLibraryForTesting();

private:
    using Groups = QList<SingboxOutboundGroup>;

    CoreCommand command(std::function<QString(SingboxNativeLibrary &)> call) const;
    void onStatusMessage(const QByteArray &message);

    std::shared_ptr<ReceivePort> m_statusReceiver;
    std::optional<EventStream<SingboxStatus>> m_status;
    std::shared_ptr<CommandClient<SingboxStats>> m_statsClient;
    std::shared_ptr<CommandClient<Groups>> m_groupsClient;
    std::shared_ptr<CommandClient<Groups>> m_activeGroupsClient;
};
