#pragma once

// The one service through which the app drives the proxy core. Callers see deferred core
// calls and streams of typed messages; the library, its texts and its ports stay inside.

#include "core/directories/app_directories.h"
#include "singbox/core_command.h"
#include "core/utils/event_stream.h"
#include "singbox/model/singbox_config_option.h"
#include "singbox/model/singbox_outbound_group.h"
#include "singbox/model/singbox_stats.h"
#include "singbox/model/singbox_status.h"

#include <QList>
#include <memory>

class AppContainer;

class SingboxService {
public:
    virtual ~SingboxService() = default;

    // The service of the running app: the binding to the core library.
    static std::unique_ptr<SingboxService> create(AppContainer &container);

    // Opens the status port and its stream; once per process (a second call throws).
    virtual void init() = 0;

    // setupOnce then setup with the three directories and the status port; throws at once
    // when init has not run.
    virtual CoreCommand setup(const AppDirectories &directories, bool debug) = 0;
    virtual CoreCommand validateConfigByPath(const QString &path, const QString &tempPath, bool debug) = 0;
    virtual CoreCommand changeOptions(const SingboxConfigOption &options) = 0;
    virtual CoreCommand start(const QString &configPath, bool disableMemoryLimit) = 0;
    virtual CoreCommand stop() = 0;
    virtual CoreCommand restart(const QString &configPath, bool disableMemoryLimit) = 0;

    // The same replaying stream on every call: starts as stopped, each new listener first
    // receives the latest status (or the latest error).
    virtual EventStream<SingboxStatus> watchStatus() = 0;
    // Command-client streams. The client starts with the call; a refused start throws
    // CoreAnswerError with the core's text; the client stops when the stream, having had
    // listeners, loses its last one. Statistics and groups share one stream while it runs.
    virtual EventStream<SingboxStats> watchStats() = 0;
    virtual EventStream<QList<SingboxOutboundGroup>> watchGroups() = 0;
    // A stream of its own for every call (the core client behind them is shared).
    virtual EventStream<QList<SingboxOutboundGroup>> watchActiveGroups() = 0;

    virtual CoreCommand selectOutbound(const QString &groupTag, const QString &outboundTag) = 0;
    virtual CoreCommand urlTest(const QString &groupTag) = 0;
};

// The core refused to start a command client; the text is the core's answer.
class CoreAnswerError : public std::runtime_error {
public:
    explicit CoreAnswerError(const QString &answer) : std::runtime_error(answer.toStdString()), m_answer(answer) {}
    const QString &answer() const { return m_answer; }

private:
    QString m_answer;
};
