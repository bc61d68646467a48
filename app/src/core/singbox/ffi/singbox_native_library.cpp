/*
 * Loads the core's shared library and wraps its C functions so that their results come back as a
 * CoreAnswer. A call looks its symbol up through function(), encodes its texts as UTF-8 and passes
 * them on inside answerOf(), which turns a missing symbol or an unencodable text into a failure
 * without reaching the core. The text the core returns goes through readAnswer(), where an empty
 * one means success.
 */
#include "core/singbox/ffi/singbox_native_library.h"

#include "core_api.h"
#include "core/singbox/ffi/core_text.h"

#include <QByteArray>
#include <QFile>
#include <QStringEncoder>
#include <dlfcn.h>
#include <stdexcept>

namespace {
// What keeps a call from reaching the core; never leaves this file (it becomes the answer).
class BindingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A NUL-terminated UTF-8 copy of a text; freed with the QByteArray after the call.
QByteArray encodePath(const QString &text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // Set for a lone surrogate, for example, which a QString can hold but UTF-8 cannot express;
    // without the check the core would get an altered text.
    if (encoder.hasError())
        throw BindingError("a text for the core is not valid Unicode");
    return bytes;  // QByteArray keeps a 0 byte after its data
}

// Maps the core's C string to an answer: "" is success, "no such group" becomes a failure with
// that text, null and invalid UTF-8 become failures with a fixed text. The excerpt is a copy, so
// the answer does not point into the core's memory.
CoreAnswer readAnswer(const char *answer) {
    if (answer == nullptr)
        return failure(QStringLiteral("the core answered with a null pointer"));
    const QByteArrayView bytes(answer);
    if (!bytes.isValidUtf8())
        return failure(QStringLiteral("the core's answer is not valid UTF-8"));
    if (bytes.isEmpty())
        return {};
    return failure(coreTextExcerpt(bytes));
}

// Makes the call (which answers the core's text) and reads its answer.
template <class Call>
CoreAnswer answerOf(Call &&call) {
    const char *answer = nullptr;
    try {
        answer = call();
    } catch (const BindingError &e) {
        return failure(QString::fromUtf8(e.what()));
    }
    return readAnswer(answer);
}

unsigned char cFlag(bool value) { return value ? 1 : 0; }
}  // namespace

Result<std::shared_ptr<SingboxNativeLibrary>, QString> SingboxNativeLibrary::open(const QString &path) {
    // Clears an error left by an earlier call, so the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the core's symbols out of the lookup of libraries loaded afterwards.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        return failure(error ? QString::fromLocal8Bit(error) : QStringLiteral("the core library could not be opened"));
    }
    return std::make_shared<SingboxNativeLibrary>(handle);
}

QString SingboxNativeLibrary::fileName() {
#ifdef Q_OS_MACOS
    return QStringLiteral("libcore.dylib");
#else
    return QStringLiteral("libcore.so");
#endif
}

// Fn must match the C signature of `name`, as the cast below checks nothing, and `which` must
// belong to `name`, since it picks the cache slot. A found address is kept for later calls; a
// missing one is looked up again next time.
template <class Fn>
Fn SingboxNativeLibrary::function(Function which, const char *name) {
    void *symbol = m_symbols[which].load();
    if (!symbol) {
        dlerror();
        symbol = dlsym(m_handle, name);
        if (!symbol) {
            const char *error = dlerror();
            throw BindingError(error ? error : std::string("the core has no function ") + name);
        }
        m_symbols[which].store(symbol);
    }
    return reinterpret_cast<Fn>(symbol);
}

CoreAnswer SingboxNativeLibrary::setupOnce(const void *portApi) {
    return answerOf([&] {
        // No answer is taken from this function, so the call counts as success once the symbol is
        // found and the call returns.
        function<CoreSetupOnceFn>(SetupOnce, "setupOnce")(const_cast<void *>(portApi));
        return "";
    });
}

CoreAnswer SingboxNativeLibrary::setup(const QString &baseDir, const QString &workingDir, const QString &tempDir,
                                       qint64 statusPort, bool debug) {
    return answerOf([&] {
        auto fn = function<CoreSetupFn>(Setup, "setup");
        // Named locals keep the buffers alive until the core returns; a pointer saved from a
        // temporary would dangle by the next line.
        const QByteArray base = encodePath(baseDir), working = encodePath(workingDir), temp = encodePath(tempDir);
        return fn(base.constData(), working.constData(), temp.constData(), statusPort, cFlag(debug));
    });
}

CoreAnswer SingboxNativeLibrary::parse(const QString &configPath, const QString &tempPath, bool debug) {
    return answerOf([&] {
        auto fn = function<CoreParseFn>(Parse, "parse");
        const QByteArray config = encodePath(configPath), temp = encodePath(tempPath);
        return fn(config.constData(), temp.constData(), cFlag(debug));
    });
}

CoreAnswer SingboxNativeLibrary::changeConfigOptions(const QString &optionsJson) {
    return answerOf([&] {
        auto fn = function<CoreChangeConfigOptionsFn>(ChangeConfigOptions, "changeConfigOptions");
        // The temporary lives until the end of the full expression, so its buffer outlasts the
        // call.
        return fn(encodePath(optionsJson).constData());
    });
}

CoreAnswer SingboxNativeLibrary::start(const QString &configPath, bool disableMemoryLimit) {
    return answerOf([&] {
        auto fn = function<CoreStartFn>(Start, "start");
        return fn(encodePath(configPath).constData(), cFlag(disableMemoryLimit));
    });
}

CoreAnswer SingboxNativeLibrary::stop() {
    return answerOf([&] { return function<CoreStopFn>(Stop, "stop")(); });
}

CoreAnswer SingboxNativeLibrary::restart(const QString &configPath, bool disableMemoryLimit) {
    return answerOf([&] {
        auto fn = function<CoreRestartFn>(Restart, "restart");
        return fn(encodePath(configPath).constData(), cFlag(disableMemoryLimit));
    });
}

// The port travels as a plain id, to which the core posts through the function it got in
// setupOnce().
CoreAnswer SingboxNativeLibrary::startCommandClient(int command, qint64 port) {
    return answerOf(
        [&] { return function<CoreStartCommandClientFn>(StartCommandClient, "startCommandClient")(command, port); });
}

CoreAnswer SingboxNativeLibrary::stopCommandClient(int command) {
    return answerOf([&] { return function<CoreStopCommandClientFn>(StopCommandClient, "stopCommandClient")(command); });
}

CoreAnswer SingboxNativeLibrary::selectOutbound(const QString &groupTag, const QString &outboundTag) {
    return answerOf([&] {
        // Looked up before the texts are encoded, so a missing function is what gets reported when
        // both steps would fail.
        auto fn = function<CoreSelectOutboundFn>(SelectOutbound, "selectOutbound");
        const QByteArray group = encodePath(groupTag), outbound = encodePath(outboundTag);
        return fn(group.constData(), outbound.constData());
    });
}

CoreAnswer SingboxNativeLibrary::urlTest(const QString &groupTag) {
    return answerOf([&] {
        auto fn = function<CoreUrlTestFn>(UrlTest, "urlTest");
        return fn(encodePath(groupTag).constData());
    });
}
