#pragma once

// The binding over one opened core library: its eleven C functions, each looked up at its
// first call and kept. Texts go in as NUL-terminated UTF-8 copies that are freed after the
// call (the core copies what it keeps); answers are read as strict UTF-8 at once. The empty
// answer is success, any other is the core's error text (an excerpt when it is long).

#include <QString>
#include <array>
#include <memory>
#include <stdexcept>

// A failure of the binding itself (loader, symbol, encoding), never a core answer.
class CoreLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SingboxNativeLibrary {
public:
    // Opens the library with the platform loader; throws CoreLibraryError with the loader's text.
    static std::shared_ptr<SingboxNativeLibrary> open(const QString &path);
    // The file name of the core on this platform.
    static QString fileName();

    explicit SingboxNativeLibrary(void *handle) : m_handle(handle) {}

    void setupOnce(const void *portApi);
    QString setup(const QString &baseDir, const QString &workingDir, const QString &tempDir, qint64 statusPort,
                  bool debug);
    QString parse(const QString &configPath, const QString &tempPath, bool debug);
    QString changeConfigOptions(const QString &optionsJson);
    QString start(const QString &configPath, bool disableMemoryLimit);
    QString stop();
    QString restart(const QString &configPath, bool disableMemoryLimit);
    QString startCommandClient(int command, qint64 port);
    QString stopCommandClient(int command);
    QString selectOutbound(const QString &groupTag, const QString &outboundTag);
    QString urlTest(const QString &groupTag);

private:
    enum Function { SetupOnce, Setup, Parse, ChangeConfigOptions, Start, Stop, Restart, StartCommandClient,
                    StopCommandClient, SelectOutbound, UrlTest, FunctionCount };

    template <class Fn>
    Fn function(Function which, const char *name);

    void *m_handle;
    std::array<void *, FunctionCount> m_symbols{};
};
