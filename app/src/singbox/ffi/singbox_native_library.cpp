/*
 * Wraps the C functions of the opened core library in methods that take and return QString. A call
 * goes the same way in nearly all of them: function finds the symbol, encode makes the UTF-8
 * arguments, and decode checks and copies the answer. What the core itself reports comes back as
 * the returned text, while a missing symbol, a bad argument or an unreadable answer throws
 * CoreLibraryError.
 */
#include "singbox/ffi/singbox_native_library.h"

#include "core_api.h"
#include "singbox/ffi/core_text.h"

#include <QByteArray>
#include <QFile>
#include <QStringEncoder>
#include <cstring>
#include <dlfcn.h>

namespace {
// A NUL-terminated UTF-8 copy of a text; freed with the QByteArray after the call.
QByteArray encode(const QString &text) {
    // Stateless, so half of a surrogate pair at the end of the text counts as an error instead of
    // being held back for a next call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        throw CoreLibraryError("a text for the core is not valid Unicode");
    return bytes;  // QByteArray keeps a 0 byte after its data
}

// A null answer is a failure of the binding, unlike the empty text, which means success. The view
// does not copy; the returned QString does, so nothing refers to the core's memory afterwards.
QString decode(const char *answer) {
    if (answer == nullptr)
        throw CoreLibraryError("the core answered with a null pointer");
    const QByteArrayView bytes(answer, qsizetype(std::strlen(answer)));
    if (!bytes.isValidUtf8())
        throw CoreLibraryError("the core's answer is not valid UTF-8");
    return coreTextExcerpt(bytes);
}

// The C functions take their switches as a byte, 1 or 0.
unsigned char flag(bool value) { return value ? 1 : 0; }
}  // namespace

std::shared_ptr<SingboxNativeLibrary> SingboxNativeLibrary::open(const QString &path) {
    // Clears an older loader error, so that the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves the library's symbols here, so a missing dependency fails at opening and
    // not in the middle of a later call. RTLD_LOCAL keeps its names from being used to resolve
    // other libraries.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        // dlerror may return null, from which no exception text can be built, hence the fallback.
        throw CoreLibraryError(error ? error : "the core library could not be opened");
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

// Fn must be the true signature of the named function, since the cast is unchecked. Each value of
// Function must go with one name: once its slot is filled, the name is no longer looked at.
template <class Fn>
Fn SingboxNativeLibrary::function(Function which, const char *name) {
    void *&symbol = m_symbols[which];
    if (!symbol) {
        dlerror();
        symbol = dlsym(m_handle, name);
        // A failed lookup leaves the slot null, so the next call searches again.
        if (!symbol) {
            const char *error = dlerror();
            throw CoreLibraryError(error ? error : std::string("the core has no function ") + name);
        }
    }
    return reinterpret_cast<Fn>(symbol);
}

// This function gives no answer, so only a failed lookup can be reported. The cast is there
// because the C signature takes a non-const pointer.
void SingboxNativeLibrary::setupOnce(const void *portApi) {
    function<CoreSetupOnceFn>(SetupOnce, "setupOnce")(const_cast<void *>(portApi));
}

QString SingboxNativeLibrary::setup(const QString &baseDir, const QString &workingDir, const QString &tempDir,
                                    qint64 statusPort, bool debug) {
    auto fn = function<CoreSetupFn>(Setup, "setup");
    // Named locals keep the bytes alive until the core has returned; constData() only points into
    // them.
    const QByteArray base = encode(baseDir), working = encode(workingDir), temp = encode(tempDir);
    return decode(fn(base.constData(), working.constData(), temp.constData(), statusPort, flag(debug)));
}

QString SingboxNativeLibrary::parse(const QString &configPath, const QString &tempPath, bool debug) {
    auto fn = function<CoreParseFn>(Parse, "parse");
    const QByteArray config = encode(configPath), temp = encode(tempPath);
    return decode(fn(config.constData(), temp.constData(), flag(debug)));
}

QString SingboxNativeLibrary::changeConfigOptions(const QString &optionsJson) {
    auto fn = function<CoreChangeConfigOptionsFn>(ChangeConfigOptions, "changeConfigOptions");
    const QByteArray json = encode(optionsJson);
    return decode(fn(json.constData()));
}

QString SingboxNativeLibrary::start(const QString &configPath, bool disableMemoryLimit) {
    auto fn = function<CoreStartFn>(Start, "start");
    const QByteArray config = encode(configPath);
    return decode(fn(config.constData(), flag(disableMemoryLimit)));
}

QString SingboxNativeLibrary::stop() { return decode(function<CoreStopFn>(Stop, "stop")()); }

QString SingboxNativeLibrary::restart(const QString &configPath, bool disableMemoryLimit) {
    auto fn = function<CoreRestartFn>(Restart, "restart");
    const QByteArray config = encode(configPath);
    return decode(fn(config.constData(), flag(disableMemoryLimit)));
}

// Both arguments are plain numbers, so only the answer needs converting.
QString SingboxNativeLibrary::startCommandClient(int command, qint64 port) {
    return decode(function<CoreStartCommandClientFn>(StartCommandClient, "startCommandClient")(command, port));
}

QString SingboxNativeLibrary::stopCommandClient(int command) {
    return decode(function<CoreStopCommandClientFn>(StopCommandClient, "stopCommandClient")(command));
}

QString SingboxNativeLibrary::selectOutbound(const QString &groupTag, const QString &outboundTag) {
    // The symbol is looked up before the texts are encoded, so a core without the function is
    // reported first, whatever the tags hold.
    auto fn = function<CoreSelectOutboundFn>(SelectOutbound, "selectOutbound");
    const QByteArray group = encode(groupTag), outbound = encode(outboundTag);
    return decode(fn(group.constData(), outbound.constData()));
}

QString SingboxNativeLibrary::urlTest(const QString &groupTag) {
    auto fn = function<CoreUrlTestFn>(UrlTest, "urlTest");
    const QByteArray group = encode(groupTag);
    return decode(fn(group.constData()));
}
