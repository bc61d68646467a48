#pragma once

// Helpers around the development core: run with the core opened the way the test harness
// opens it ("libcore/" under the current directory), read its call trace, script its
// answers and messages, and a minimal profile and option set it accepts.

#include "core/singbox/ffi/ffi_singbox_service.h"
#include "core/singbox/model/singbox_config_option.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <vector>

class DevCoreEnvironment {
public:
    // Runs from `dir` (the build folder, which holds libcore/libcore.so, by default).
    explicit DevCoreEnvironment(const QString &dir = QStringLiteral(VARCEL_BINARY_DIR))
        : m_previousDir(QDir::currentPath()) {
        qputenv(FFISingboxService::kTestHarnessVariable, "1");
        qputenv("VARCEL_CORE_TRACE", QFile::encodeName(m_files.filePath(QStringLiteral("trace.jsonl"))));
        qputenv("VARCEL_CORE_SCRIPT", QFile::encodeName(m_files.filePath(QStringLiteral("script.jsonl"))));
        QDir::setCurrent(dir);
        FFISingboxService::resetLibraryForTesting();
    }
    ~DevCoreEnvironment() {
        QDir::setCurrent(m_previousDir);
        qunsetenv("VARCEL_CORE_TRACE");
        qunsetenv("VARCEL_CORE_SCRIPT");
        FFISingboxService::resetLibraryForTesting();
    }

    QString path(const QString &name) const { return m_files.filePath(name); }

    // The calls the core received so far: {"call", "args", "answer"} each. Only whole lines:
    // the core may be writing the next one.
    std::vector<nlohmann::json> trace() const {
        std::vector<nlohmann::json> calls;
        QFile file(path(QStringLiteral("trace.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        QByteArray text = file.readAll();
        text.truncate(text.lastIndexOf('\n') + 1);
        for (const QByteArray &line : text.split('\n'))
            if (!line.trimmed().isEmpty())
                calls.push_back(nlohmann::json::parse(line.toStdString()));
        return calls;
    }
    std::vector<nlohmann::json> trace(const std::string &call) const {
        std::vector<nlohmann::json> matching;
        for (auto &c : trace())
            if (c["call"] == call)
                matching.push_back(c);
        return matching;
    }

    // Rules of forced answers and extra messages, one JSON object per rule.
    void script(const std::vector<nlohmann::json> &rules) const {
        QFile file(path(QStringLiteral("script.jsonl")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const auto &rule : rules)
            file.write(QByteArray::fromStdString(rule.dump()) + '\n');
    }

    // A profile with one direct outbound.
    QString writeConfig(const QString &name = QStringLiteral("config.json"),
                        const QByteArray &content = R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})") const {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return file.fileName();
    }

    AppDirectories directories() const {
        return AppDirectories{m_files.path(), QDir::tempPath(), m_files.path()};
    }

private:
    QTemporaryDir m_files;
    QString m_previousDir;
};

// An option set the development core accepts, on a free local port.
inline SingboxConfigOption usableCoreOptions() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    SingboxConfigOption o;
    o.remoteDnsAddress = QStringLiteral("udp://1.1.1.1");
    o.directDnsAddress = QStringLiteral("223.5.5.5");
    o.mixedPort = probe.serverPort();
    o.tproxyPort = 12335;
    o.localDnsPort = 16450;
    o.mtu = 9000;
    o.connectionTestUrl = QStringLiteral("http://cp.cloudflare.com");
    o.urlTestInterval = std::chrono::minutes(10);
    o.clashApiPort = 16756;
    o.mux.maxStreams = 8;
    o.warp.cleanPort = 2408;
    o.warp2.cleanPort = 2408;
    return o;
}
