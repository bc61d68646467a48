#pragma once

// The binding over one opened core library: its eleven C functions, each looked up at its
// first call and kept. Texts go in as NUL-terminated UTF-8 copies that are freed after the
// call (the core copies what it keeps); answers are read as strict UTF-8 at once. The empty
// answer is success, any other is the core's error text (an excerpt when it is long). What
// keeps a call from reaching the core (a missing function, a text that cannot be encoded,
// an answer that cannot be read) is that call's failure too. Calls may come from any thread.

#include "core/utils/result.h"
#include "core/singbox/core_answer.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class SingboxNativeLibrary;

// A call on the opened library.
using CoreCall = std::function<CoreAnswer(SingboxNativeLibrary &)>;

class SingboxNativeLibrary {
public:
    // Opens the library with the platform loader; the loader's text when it cannot.
    static Result<std::shared_ptr<SingboxNativeLibrary>, QString> open(const QString &path);
    // The file name of the core on this platform.
    static QString fileName();

    explicit SingboxNativeLibrary(void *handle) : m_handle(handle) {}

    CoreAnswer setupOnce(const void *portApi);
    CoreAnswer setup(const QString &baseDir, const QString &workingDir, const QString &tempDir, qint64 statusPort,
                     bool debug);
    CoreAnswer parse(const QString &configPath, const QString &tempPath, bool debug);
    CoreAnswer changeConfigOptions(const QString &optionsJson);
    CoreAnswer start(const QString &configPath, bool disableMemoryLimit);
    CoreAnswer stop();
    CoreAnswer restart(const QString &configPath, bool disableMemoryLimit);
    CoreAnswer startCommandClient(int command, qint64 port);
    CoreAnswer stopCommandClient(int command);
    CoreAnswer selectOutbound(const QString &groupTag, const QString &outboundTag);
    CoreAnswer urlTest(const QString &groupTag);

private:
    enum Function { SetupOnce, Setup, Parse, ChangeConfigOptions, Start, Stop, Restart, StartCommandClient,
                    StopCommandClient, SelectOutbound, UrlTest, FunctionCount };

    template <class Fn>
    Fn function(Function which, const char *name);

    void *m_handle;
    std::array<std::atomic<void *>, FunctionCount> m_symbols{};
};
