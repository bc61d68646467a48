/*
 * Implements the core service by turning requests into jobs for the worker thread and their
 * results into tasks or event streams. Core calls go through job(), which opens the process-wide
 * library on demand and passes it to the call. init() must come before setup() and watchStatus():
 * it opens the status port that the one gives to the core and the other reports from. Statistics
 * and groups arrive through command clients, which are started on request and replaced once
 * stopped.
 */
#include "core/singbox/ffi/ffi_singbox_service.h"

#include "core/container/app_container.h"
#include "core/singbox/ffi/core_text.h"
#include "core/singbox/ffi/native_port.h"
#include "core/singbox/ffi/singbox_native_library.h"

#include <mutex>
#include <stdexcept>

namespace {
constexpr int kStatsCommand = 1;
constexpr int kGroupsCommand = 5;
constexpr int kActiveGroupsCommand = 13;

// Guards the pointer, as library() runs on the worker thread while other threads may call it or
// reset it. Callers hold a shared_ptr copy, so a reset does not pull the library from under a
// running call.
std::mutex g_libraryMutex;
std::shared_ptr<SingboxNativeLibrary> g_library;  // under g_libraryMutex

Logger childLogger(const QString &child) {
    return Logger(QStringLiteral("FFISingboxService.") + child, Logger::Layer::Infrastructure);
}

// Inverted, as the log line states whether the limit is on: disableMemoryLimit = true gives
// "false".
QString memoryLimitText(bool disableMemoryLimit) {
    return disableMemoryLimit ? QStringLiteral("false") : QStringLiteral("true");
}
}  // namespace

std::unique_ptr<SingboxService> SingboxService::create(AppContainer &) {
    return std::make_unique<FFISingboxService>();
}

FFISingboxService::FFISingboxService() = default;
FFISingboxService::~FFISingboxService() = default;

QString FFISingboxService::libraryPath() {
    if (qEnvironmentVariableIsSet(kTestHarnessVariable))
        return QStringLiteral("libcore/") + SingboxNativeLibrary::fileName();
    return SingboxNativeLibrary::fileName();
}

Result<std::shared_ptr<SingboxNativeLibrary>, QString> FFISingboxService::library() {
    std::lock_guard lock(g_libraryMutex);
    if (!g_library) {
        const QString path = libraryPath();
        log().debug(QStringLiteral("singbox native libs path: \"%1\"").arg(path));
        auto opened = SingboxNativeLibrary::open(path);
        // A failed open is not remembered, so the next core call tries again.
        if (!opened)
            return opened;
        g_library = *opened;
    }
    return g_library;
}

void FFISingboxService::resetLibraryForTesting() {
    std::lock_guard lock(g_libraryMutex);
    g_library.reset();
}

void FFISingboxService::init() {
    if (m_statusReceiver)
        throw std::logic_error("the core service is initialized already");
    log().debug(QStringLiteral("initializing"));
    m_statusReceiver = std::make_shared<ReceivePort>(QStringLiteral("service status receiver"));
    const std::weak_ptr<ReceivePort> port = m_statusReceiver;
    EventStream<SingboxStatus>::Hooks hooks;
    // Connected with the first listener and for good: the port keeps what comes before.
    hooks.onFirstListen = [this, port] {
        // The hook holds the port weakly, so it neither prolongs the port's life nor touches one
        // already gone.
        if (auto receiver = port.lock())
            receiver->listen([this](const QByteArray &message) { onStatusMessage(message); });
    };
    m_status = EventStream<SingboxStatus>::replaying(SingboxStatus::stopped(), std::move(hooks));
}

void FFISingboxService::onStatusMessage(const QByteArray &message) {
    // Checked before parsing; a bad message becomes an error event, and the port goes on
    // listening.
    if (!message.isValidUtf8()) {
        m_status->addError(QStringLiteral("invalid type"));
        return;
    }
    const Result<SingboxStatus, QString> status = readJsonMessage<SingboxStatus>(message, &SingboxStatus::fromEvent);
    if (status)
        m_status->add(*status);
    else
        m_status->addError(status.error());
}

// The library is opened inside the job, so loading it takes place on the worker thread, and a
// failed open becomes the answer of that call.
CoreWorker::Job FFISingboxService::job(CoreCall call) {
    return [call = std::move(call)]() -> CoreAnswer {
        const auto box = library();
        if (!box)
            return failure(box.error());
        return call(**box);
    };
}

QCoro::Task<CoreAnswer> FFISingboxService::call(CoreCall call) { return m_worker.run(job(std::move(call))); }

QCoro::Task<CoreAnswer> FFISingboxService::setup(const AppDirectories &directories, bool debug) {
    // This function is no coroutine, so the exception reaches the caller directly and not through
    // the returned task.
    if (!m_statusReceiver)
        throw std::logic_error("setup before init: the status port is not open");
    // Read here, so the job carries the plain number and does not touch the port from the worker
    // thread.
    const qint64 statusPort = m_statusReceiver->id();
    return call([directories, debug, statusPort](SingboxNativeLibrary &box) -> CoreAnswer {
        // The core gets the table with the posting function before it gets the port to post to; if
        // that step fails, setup is not attempted.
        if (auto portApi = box.setupOnce(ReceivePort::portApi()); !portApi)
            return portApi;
        return box.setup(directories.baseDir, directories.workingDir, directories.tempDir, statusPort, debug);
    });
}

QCoro::Task<CoreAnswer> FFISingboxService::validateConfigByPath(const QString &path, const QString &tempPath,
                                                                bool debug) {
    // [=] copies the strings behind the reference parameters, since the job may run after this
    // function has returned.
    return call([=](SingboxNativeLibrary &box) { return box.parse(path, tempPath, debug); });
}

QCoro::Task<CoreAnswer> FFISingboxService::changeOptions(const SingboxConfigOption &options) {
    // The JSON text is made on the calling thread, so the job does not depend on the lifetime of
    // `options`.
    return call([json = options.toCompactJson()](SingboxNativeLibrary &box) { return box.changeConfigOptions(json); });
}

QCoro::Task<CoreAnswer> FFISingboxService::start(const QString &configPath, bool disableMemoryLimit) {
    log().debug(QStringLiteral("starting, memory limit: [%1]").arg(memoryLimitText(disableMemoryLimit)));
    return call([=](SingboxNativeLibrary &box) { return box.start(configPath, disableMemoryLimit); });
}

QCoro::Task<CoreAnswer> FFISingboxService::stop() {
    return call([](SingboxNativeLibrary &box) { return box.stop(); });
}

QCoro::Task<CoreAnswer> FFISingboxService::restart(const QString &configPath, bool disableMemoryLimit) {
    log().debug(QStringLiteral("restarting, memory limit: [%1]").arg(memoryLimitText(disableMemoryLimit)));
    return call([=](SingboxNativeLibrary &box) { return box.restart(configPath, disableMemoryLimit); });
}

QCoro::Task<CoreAnswer> FFISingboxService::selectOutbound(const QString &groupTag, const QString &outboundTag) {
    return call([=](SingboxNativeLibrary &box) { return box.selectOutbound(groupTag, outboundTag); });
}

QCoro::Task<CoreAnswer> FFISingboxService::urlTest(const QString &groupTag) {
    return call([=](SingboxNativeLibrary &box) { return box.urlTest(groupTag); });
}

EventStream<SingboxStatus> FFISingboxService::watchStatus() {
    if (!m_status)
        throw std::logic_error("watchStatus before init: the status port is not open");
    return *m_status;
}

// A stopped client (refused, or left by its last listener) is replaced by a new one.
template <class T>
CommandClient<T> &FFISingboxService::runningClient(std::shared_ptr<CommandClient<T>> &client, CommandClientKind kind,
                                                   typename CommandClient<T>::Decode decode) {
    // A running client is reused, and `kind` and `decode` then go unused. A new one replaces the
    // stored pointer; streams handed out by the old client are not moved over to it.
    if (!client || !client->isRunning())
        client = CommandClient<T>::start(std::move(kind), std::move(decode),
                                         [this](CoreCall call, std::function<void(const CoreAnswer &)> onAnswer) {
                                             m_worker.post(job(std::move(call)), std::move(onAnswer));
                                         });
    return *client;
}

EventStream<SingboxStats> FFISingboxService::watchStats() {
    return runningClient(m_statsClient, {kStatsCommand, QStringLiteral("stats"), log()}, &SingboxStats::fromJson)
        .sharedStream();
}

EventStream<QList<SingboxOutboundGroup>> FFISingboxService::watchGroups() {
    return runningClient(m_groupsClient, {kGroupsCommand, QStringLiteral("group"), childLogger(QStringLiteral("watchGroups"))},
                         &SingboxOutboundGroup::listFromJson)
        .sharedStream();
}

// The core runs one client per command number here: every request gets its own stream,
// and the client stops only when the last of them goes.
EventStream<QList<SingboxOutboundGroup>> FFISingboxService::watchActiveGroups() {
    // true asks for replay: a later listener starts with the latest group list, if one has come,
    // instead of waiting for the core's next message.
    return runningClient(m_activeGroupsClient,
                         {kActiveGroupsCommand, QStringLiteral("active group"),
                          childLogger(QStringLiteral("[ActiveGroupsClient]"))},
                         &SingboxOutboundGroup::listFromJson)
        .newStream(true);
}
