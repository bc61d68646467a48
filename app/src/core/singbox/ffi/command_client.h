#pragma once

// One command client of the core: a receive port, the core's client for a command number
// posting to it, and the streams its decoded messages go out on. Statistics and groups
// have one stream each; active groups hand every request a stream of its own over the one
// client (a new stream starts with the latest value). The client stops (port closed, core
// told) when its last stream, having had listeners, loses its last listener. A start the
// core refuses fails every stream of the client with its answer (EventStream::fail: later
// listeners receive it too), and the client stays stopped. Messages are decoded off the UI
// thread, one at a time; of those that arrive meanwhile only the newest is kept, so a busy
// core never piles up work for the window.

#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "core/singbox/ffi/native_port.h"
#include "core/singbox/ffi/singbox_native_library.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

// What tells the clients apart: the core's command number, and the name and logger of their
// log lines.
struct CommandClientKind {
    int command = 0;
    QString name;
    Logger log;
};

template <class T>
class CommandClient : public std::enable_shared_from_this<CommandClient<T>> {
public:
    using Decode = std::function<T(const nlohmann::json &)>;
    // Hands a core call to the ordered core calls; the answer comes back on the UI loop.
    using Post = std::function<void(CoreCall call, std::function<void(const CoreAnswer &)> onAnswer)>;

    // Opens the port and asks the core to start the client.
    static std::shared_ptr<CommandClient> start(CommandClientKind kind, Decode decode, Post post);

    // The one stream of a shared client (made on the first call).
    EventStream<T> sharedStream();
    // A new stream over this client, starting with the latest value when there is one.
    EventStream<T> newStream(bool replayLatest);
    bool isRunning() const { return m_running; }

    CommandClient(CommandClientKind kind, Decode decode, Post post);

private:
    // A message as read off the UI thread: its value, or the error its streams get and the
    // line logged for it.
    struct Decoded {
        std::optional<T> value;
        QString error;
        QString logLine;
    };
    static Decoded decodeMessage(const QByteArray &message, const Decode &decode, const QString &name);

    void onStartAnswer(const CoreAnswer &answer);
    void attachPort();
    void onMessage(const QByteArray &message);
    void startDecoding(QByteArray message);
    void onDecoded(const Decoded &decoded);
    void broadcast(const std::function<void(const EventStream<T> &)> &send);
    void releaseStream(quint64 id);
    void stop();

    CommandClientKind m_kind;
    Decode m_decode;
    Post m_post;
    ReceivePort m_port;
    std::map<quint64, EventStream<T>> m_streams;
    quint64 m_lastStreamId = 0;
    std::optional<T> m_latest;
    std::optional<QString> m_refusal;
    bool m_attached = false;
    bool m_running = true;
    bool m_decoding = false;
    std::optional<QByteArray> m_newest;  // arrived while a message was decoded
};
