#pragma once

// The one service through which the app drives the proxy core. Callers see core calls as
// tasks and the core's messages as streams of typed values; the library, its texts and its
// ports stay inside.

#include "core/directories/app_directories.h"
#include "core/utils/event_stream.h"
#include "core/singbox/core_answer.h"
#include "core/singbox/model/singbox_config_option.h"
#include "core/singbox/model/singbox_outbound_group.h"
#include "core/singbox/model/singbox_stats.h"
#include "core/singbox/model/singbox_status.h"

#include <QCoroTask>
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

    // Core calls. None runs on the UI thread: each is queued when its method is called (a
    // task starts at once), the core receives them one at a time in that order, and the
    // tasks complete on the UI loop in the same order.
    // setupOnce then setup with the three directories and the status port; throws at once
    // when init has not run.
    virtual QCoro::Task<CoreAnswer> setup(const AppDirectories &directories, bool debug) = 0;
    virtual QCoro::Task<CoreAnswer> validateConfigByPath(const QString &path, const QString &tempPath, bool debug) = 0;
    virtual QCoro::Task<CoreAnswer> changeOptions(const SingboxConfigOption &options) = 0;
    virtual QCoro::Task<CoreAnswer> start(const QString &configPath, bool disableMemoryLimit) = 0;
    virtual QCoro::Task<CoreAnswer> stop() = 0;
    virtual QCoro::Task<CoreAnswer> restart(const QString &configPath, bool disableMemoryLimit) = 0;
    virtual QCoro::Task<CoreAnswer> selectOutbound(const QString &groupTag, const QString &outboundTag) = 0;
    virtual QCoro::Task<CoreAnswer> urlTest(const QString &groupTag) = 0;

    // The same replaying stream on every call: starts as stopped, each new listener first
    // receives the latest status (or the latest error).
    virtual EventStream<SingboxStatus> watchStatus() = 0;
    // Command-client streams. The client is asked for with the call, in order with the core
    // calls; a start that fails ends the stream with its text (EventStream::fail), whereas an
    // error message of a running client is an error event the stream goes on after; the client stops when the
    // stream, having had listeners, loses its last one, and the next call starts a new one.
    // Statistics and groups share one stream while it runs.
    virtual EventStream<SingboxStats> watchStats() = 0;
    virtual EventStream<QList<SingboxOutboundGroup>> watchGroups() = 0;
    // A stream of its own for every call (the core client behind them is shared).
    virtual EventStream<QList<SingboxOutboundGroup>> watchActiveGroups() = 0;
};
