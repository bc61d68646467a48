/*
 * Offers the core's functions as deferred commands and its messages as streams. A command method
 * only packs its arguments into a CoreCommand; the library is fetched, and if need be opened, when
 * that command runs. init must come first: it creates the status port whose id setup passes to the
 * core, and the stream on which onStatusMessage puts the decoded statuses. The watch methods for
 * statistics and groups start a CommandClient when none is held and drop it through its stop
 * callback, so a later call starts a fresh one.
 */
#include "singbox/ffi/ffi_singbox_service.h"

#include "core/container/app_container.h"
#include "singbox/ffi/core_text.h"
#include "singbox/ffi/native_port.h"
#include "singbox/ffi/singbox_native_library.h"

#include <stdexcept>

namespace {
// Each number goes to the core both when a client is started and when it is stopped, so it must be
// the same in both calls.
constexpr int kStatsCommand = 1;
constexpr int kGroupsCommand = 5;
constexpr int kActiveGroupsCommand = 13;

// Handed out by reference, so that library() can fill the one pointer and resetLibraryForTesting()
// can empty it.
std::shared_ptr<SingboxNativeLibrary> &openedLibrary() {
    static std::shared_ptr<SingboxNativeLibrary> box;
    return box;
}

const Logger &serviceLog() {
    static const Logger logger(QStringLiteral("FFISingboxService"), Logger::Layer::Infrastructure);
    return logger;
}

Logger childLogger(const QString &child) {
    return Logger(QStringLiteral("FFISingboxService.") + child, Logger::Layer::Infrastructure);
}

// The values are matched to the fields of CommandClientTexts by position. Several neighbours are
// strings, so two swapped lines would still compile and only mix up the log.
CommandClientTexts statsTexts() {
    return {kStatsCommand,
            QStringLiteral("stats"),
            serviceLog(),
            QStringLiteral("error starting status command: "),
            QStringLiteral("[service status client] unexpected type, msg: "),
            QStringLiteral("[service stats client] error received: "),
            QStringLiteral("stopping stats command client"),
            [](const QString &answer) { serviceLog().error(QStringLiteral("error stopping stats client"), answer); }};
}

CommandClientTexts groupsTexts() {
    const Logger log = childLogger(QStringLiteral("watchGroups"));
    // The client logs under the child logger, but a refused stop is logged under the service's own
    // name.
    return {kGroupsCommand,
            QStringLiteral("groups"),
            log,
            QStringLiteral("error starting group command: "),
            QStringLiteral("unexpected type, msg: "),
            QStringLiteral("error received: "),
            QStringLiteral("stopping"),
            [](const QString &answer) { serviceLog().error(QStringLiteral("error stopping group client"), answer); }};
}

CommandClientTexts activeGroupsTexts() {
    const Logger log = childLogger(QStringLiteral("[ActiveGroupsClient]"));
    // The empty string is errorReceivedPrefix, which makes the client log an error message without
    // anything before it. The lambda copies log, since the local is gone when the client stops.
    return {kActiveGroupsCommand,
            QStringLiteral("active groups"),
            log,
            QStringLiteral("error starting: "),
            QStringLiteral("unexpected type, msg: "),
            QString(),
            QStringLiteral("stopping"),
            [log](const QString &answer) { log.error(QStringLiteral("failed stopping: ") + answer); }};
}

// The flag disables the limit while the log tells whether there is one, hence the inversion: true
// gives "memory limit: [false]".
QString memoryLimitText(bool disableMemoryLimit) {
    return disableMemoryLimit ? QStringLiteral("false") : QStringLiteral("true");
}
}  // namespace

std::unique_ptr<SingboxService> SingboxService::create(AppContainer &) {
    return std::make_unique<FFISingboxService>();
}

FFISingboxService::~FFISingboxService() = default;

QString FFISingboxService::libraryPath() {
    // A path with a slash is opened relative to the current directory, whereas the bare file name
    // below is looked up by the loader along its own search path.
    if (qEnvironmentVariableIsSet(kTestHarnessVariable))
        return QStringLiteral("libcore/") + SingboxNativeLibrary::fileName();
    return SingboxNativeLibrary::fileName();
}

std::shared_ptr<SingboxNativeLibrary> FFISingboxService::library() {
    auto &box = openedLibrary();
    if (!box) {
        const QString path = libraryPath();
        log().debug(QStringLiteral("singbox native libs path: \"%1\"").arg(path));
        // When open throws, the pointer stays empty and the next use tries again.
        box = SingboxNativeLibrary::open(path);
    }
    return box;
}

void FFISingboxService::resetLibraryForTesting() { openedLibrary().reset(); }

void FFISingboxService::init() {
    // The receiver doubles as the mark that init has run; setup checks it too.
    if (m_statusReceiver)
        throw std::logic_error("the core service is initialized already");
    log().debug(QStringLiteral("initializing"));
    m_statusReceiver = std::make_shared<ReceivePort>(QStringLiteral("service status receiver"));
    // Weak, so that a stream held beyond the service does not keep the receiver alive; once it is
    // gone the hook does nothing.
    const std::weak_ptr<ReceivePort> port = m_statusReceiver;
    EventStream<SingboxStatus>::Hooks hooks;
    // Connected with the first listener and for good: the port keeps what comes before.
    hooks.onFirstListen = [this, port] {
        if (auto receiver = port.lock())
            receiver->listen([this](const QByteArray &message) { onStatusMessage(message); });
    };
    // The stream starts out with the stopped status, so a listener has a value before the core has
    // sent any.
    m_status = EventStream<SingboxStatus>::replaying(SingboxStatus::stopped(), std::move(hooks));
}

// A message that cannot be read becomes an error on the stream, and the messages after it are
// handled as usual.
void FFISingboxService::onStatusMessage(const QByteArray &message) {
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

CoreCommand FFISingboxService::command(std::function<QString(SingboxNativeLibrary &)> call) const {
    // library() is called inside the lambda, so a library that fails to open throws from the
    // running task and not from the method that made the command.
    return CoreCommand([call = std::move(call)] { return call(*library()); });
}

CoreCommand FFISingboxService::setup(const AppDirectories &directories, bool debug) {
    if (!m_statusReceiver)
        throw std::logic_error("setup before init: the status port is not open");
    // Read now and captured as a number, so the command itself needs neither the service nor the
    // receiver.
    const qint64 statusPort = m_statusReceiver->id();
    return command([directories, debug, statusPort](SingboxNativeLibrary &box) {
        // The port functions must reach the core before setup gives it the port to post to. Both
        // calls are made on every run of the command.
        box.setupOnce(ReceivePort::portApi());
        return box.setup(directories.baseDir, directories.workingDir, directories.tempDir, statusPort, debug);
    });
}

CoreCommand FFISingboxService::validateConfigByPath(const QString &path, const QString &tempPath, bool debug) {
    // The strings are captured by value, because the command runs after this method has returned
    // and the caller's own may be gone. The other commands do the same.
    return command([=](SingboxNativeLibrary &box) { return box.parse(path, tempPath, debug); });
}

CoreCommand FFISingboxService::changeOptions(const SingboxConfigOption &options) {
    // The options are copied here and turned into JSON at the run; changes the caller makes in
    // between have no effect.
    return command([options](SingboxNativeLibrary &box) { return box.changeConfigOptions(options.toCompactJson()); });
}

CoreCommand FFISingboxService::start(const QString &configPath, bool disableMemoryLimit) {
    // Written when the command is made, even if it is never run.
    log().debug(QStringLiteral("starting, memory limit: [%1]").arg(memoryLimitText(disableMemoryLimit)));
    return command([=](SingboxNativeLibrary &box) { return box.start(configPath, disableMemoryLimit); });
}

CoreCommand FFISingboxService::stop() {
    return command([](SingboxNativeLibrary &box) { return box.stop(); });
}

CoreCommand FFISingboxService::restart(const QString &configPath, bool disableMemoryLimit) {
    log().debug(QStringLiteral("restarting, memory limit: [%1]").arg(memoryLimitText(disableMemoryLimit)));
    return command([=](SingboxNativeLibrary &box) { return box.restart(configPath, disableMemoryLimit); });
}

CoreCommand FFISingboxService::selectOutbound(const QString &groupTag, const QString &outboundTag) {
    return command([=](SingboxNativeLibrary &box) { return box.selectOutbound(groupTag, outboundTag); });
}

CoreCommand FFISingboxService::urlTest(const QString &groupTag) {
    return command([=](SingboxNativeLibrary &box) { return box.urlTest(groupTag); });
}

EventStream<SingboxStatus> FFISingboxService::watchStatus() {
    if (!m_status)
        throw std::logic_error("watchStatus before init: the status port is not open");
    return *m_status;
}

EventStream<SingboxStats> FFISingboxService::watchStats() {
    // The pointer is set only after start returns: a refused start throws, leaves it empty, and
    // the next call tries again. The client gets the function library, not a library object, and
    // calls it both to start and to stop.
    if (!m_statsClient)
        m_statsClient = CommandClient<SingboxStats>::start(statsTexts(), &SingboxStats::fromJson, &library,
                                                           [this] { m_statsClient.reset(); });
    return m_statsClient->sharedStream();
}

EventStream<QList<SingboxOutboundGroup>> FFISingboxService::watchGroups() {
    if (!m_groupsClient)
        m_groupsClient = CommandClient<Groups>::start(groupsTexts(), &SingboxOutboundGroup::listFromJson, &library,
                                                      [this] { m_groupsClient.reset(); });
    return m_groupsClient->sharedStream();
}

// The core runs one client per command number here: every request gets its own stream,
// and the client stops only when the last of them goes.
EventStream<QList<SingboxOutboundGroup>> FFISingboxService::watchActiveGroups() {
    if (!m_activeGroupsClient)
        m_activeGroupsClient = CommandClient<Groups>::start(activeGroupsTexts(), &SingboxOutboundGroup::listFromJson,
                                                            &library, [this] { m_activeGroupsClient.reset(); });
    // Two calls give streams 1 and 2 over one client: when stream 1 loses its last listener the
    // client goes on for stream 2, and it stops when that one is released as well.
    return m_activeGroupsClient->newStream(true);
}
