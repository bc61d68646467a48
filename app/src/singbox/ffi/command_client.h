#pragma once

// One command client of the core: a receive port, the core's client for a command number
// posting to it, and the streams its decoded messages go out on. Statistics and groups
// have one stream each; active groups hand every request a stream of its own over the one
// client (a new stream starts with the latest list). The client stops (port closed, core
// told) when its last stream, having had listeners, loses its last listener.

#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "singbox/ffi/native_port.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <map>

class SingboxNativeLibrary;

// The log texts and names that tell the three clients apart.
struct CommandClientTexts {
    int command = 0;
    QString portName;
    Logger log;
    QString startRefusedPrefix;   // + the core's answer
    QString notTextPrefix;        // + the message
    QString errorReceivedPrefix;  // + the message; empty: the message alone
    QString stopping;
    // The stop-refused line for the core's answer, and the logger it goes to.
    std::function<void(const QString &answer)> logStopRefused;
};

template <class T>
class CommandClient : public std::enable_shared_from_this<CommandClient<T>> {
public:
    using Decode = std::function<T(const nlohmann::json &)>;
    using Library = std::function<std::shared_ptr<SingboxNativeLibrary>()>;

    // Opens the port and asks the core to start the client. A refused start is logged, the
    // port closed, and CoreAnswerError thrown with the answer; binding failures are thrown.
    static std::shared_ptr<CommandClient> start(CommandClientTexts texts, Decode decode, Library library,
                                                std::function<void()> onStopped);

    // The one stream of a shared client (made on the first call).
    EventStream<T> sharedStream();
    // A new stream over this client, starting with the latest value when there is one.
    EventStream<T> newStream(bool replayLatest);
    bool isRunning() const { return m_running; }

    CommandClient(CommandClientTexts texts, Decode decode, Library library, std::function<void()> onStopped);

private:
    void attachPort();
    void onMessage(const QByteArray &message);
    void broadcast(const std::function<void(const EventStream<T> &)> &send);
    void releaseStream(quint64 id);
    void stop();

    CommandClientTexts m_texts;
    Decode m_decode;
    Library m_library;
    std::function<void()> m_onStopped;
    ReceivePort m_port;
    std::map<quint64, EventStream<T>> m_streams;
    quint64 m_lastStreamId = 0;
    std::optional<T> m_latest;
    bool m_attached = false;
    bool m_running = true;
};
