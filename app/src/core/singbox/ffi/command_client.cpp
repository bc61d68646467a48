/*
 * Runs one native command client and shares its messages among several streams. start() posts the
 * start request, the first listener attaches the port, and each message is decoded on the
 * background pool before its result returns to the application's thread for broadcast. Messages
 * arriving during a decode wait in a single slot, where the newest replaces the older. Releasing
 * the last stream stops the client, and a refused start fails present and later streams. Callbacks
 * hold weak pointers, so pending work does not keep the client alive.
 */
#include "core/singbox/ffi/command_client.h"

#include "core/async/background.h"

#include "core/singbox/ffi/core_text.h"
#include "core/singbox/model/singbox_outbound_group.h"
#include "core/singbox/model/singbox_stats.h"

#include <QCoreApplication>
#include <QMetaObject>

template <class T>
CommandClient<T>::CommandClient(CommandClientKind kind, Decode decode, Post post)
    : m_kind(std::move(kind)), m_decode(std::move(decode)), m_post(std::move(post)), m_port(m_kind.name) {}

template <class T>
std::shared_ptr<CommandClient<T>> CommandClient<T>::start(CommandClientKind kind, Decode decode, Post post) {
    // The request is posted here rather than in the constructor because its answer needs a weak
    // pointer, which exists once a shared pointer owns the object.
    auto client = std::make_shared<CommandClient>(std::move(kind), std::move(decode), std::move(post));
    const std::weak_ptr<CommandClient> weak = client;
    client->m_post([command = client->m_kind.command, port = client->m_port.id()](SingboxNativeLibrary &box) {
        return box.startCommandClient(command, port);
    },
                   [weak](const CoreAnswer &answer) {
                       if (auto self = weak.lock())
                           self->onStartAnswer(answer);
                   });
    return client;
}

template <class T>
void CommandClient<T>::onStartAnswer(const CoreAnswer &answer) {
    if (answer)
        return;
    m_kind.log.error(QStringLiteral("error starting %1 command: ").arg(m_kind.name) + answer.error());
    if (!m_running)
        return;  // stopped meanwhile
    // Cleared before the broadcast: a listener that cancels on failure may release the last
    // stream, and stop() must then find nothing to do instead of posting a stop for a client that
    // did not start.
    m_running = false;
    m_port.close();
    m_refusal = answer.error();
    broadcast([this](const EventStream<T> &s) { s.fail(*m_refusal); });
}

// Reuses the first registered stream, whatever its replay setting, and makes one without replay
// when there is none.
template <class T>
EventStream<T> CommandClient<T>::sharedStream() {
    return m_streams.empty() ? newStream(false) : m_streams.begin()->second;
}

template <class T>
EventStream<T> CommandClient<T>::newStream(bool replayLatest) {
    const std::weak_ptr<CommandClient> weak = this->shared_from_this();
    // The hooks find their stream by this id instead of capturing it; the client stores the
    // stream, so a stream held by its own hooks would keep itself alive.
    const quint64 id = ++m_lastStreamId;
    typename EventStream<T>::Hooks hooks;
    hooks.onFirstListen = [weak, id, replayLatest] {
        auto self = weak.lock();
        if (!self)
            return;
        auto it = self->m_streams.find(id);
        if (it == self->m_streams.end())
            return;
        if (self->m_refusal)
            return;  // the stream failed with it
        // The latest value first: attaching the port may hand over kept messages, which
        // reach this stream by themselves and must not be replayed a second time.
        if (replayLatest && self->m_latest)
            it->second.add(*self->m_latest);
        self->attachPort();
    };
    hooks.onLastCancel = [weak, id] {
        if (auto self = weak.lock())
            self->releaseStream(id);
    };
    EventStream<T> made(std::move(hooks));
    // A start refused earlier is reported to new streams at once, since its broadcast is already
    // over.
    if (m_refusal)
        made.fail(*m_refusal);
    m_streams.emplace(id, made);
    return made;
}

template <class T>
void CommandClient<T>::attachPort() {
    // The port is listened to once, however many streams gain a first listener, and not at all
    // after a stop or refusal.
    if (m_attached || !m_running)
        return;
    m_attached = true;
    const std::weak_ptr<CommandClient> weak = this->shared_from_this();
    m_port.listen([weak](const QByteArray &message) {
        if (auto self = weak.lock())
            self->onMessage(message);
    });
}

template <class T>
void CommandClient<T>::broadcast(const std::function<void(const EventStream<T> &)> &send) {
    const auto streams = m_streams;  // a listener may cancel meanwhile
    for (const auto &[id, stream] : streams)
        send(stream);
}

// Works from its arguments alone because it runs on a pool thread. "error:closed" gives the error
// "closed" and a log line with the prefixed text; a JSON failure leaves the log line empty, so it
// reaches the streams without being logged by onDecoded().
template <class T>
typename CommandClient<T>::Decoded CommandClient<T>::decodeMessage(const QByteArray &message, const Decode &decode,
                                                                   const QString &name) {
    const QString client = QStringLiteral("[service %1 client] ").arg(name);
    if (!message.isValidUtf8())
        return {std::nullopt, QStringLiteral("invalid type"), client + QStringLiteral("unexpected type, msg: ") + coreTextExcerpt(message)};
    static constexpr QByteArrayView kErrorMark("error:");
    if (message.startsWith(kErrorMark))
        return {std::nullopt, coreTextExcerpt(QByteArrayView(message).sliced(kErrorMark.size())),
                client + QStringLiteral("error received: ") + coreTextExcerpt(message)};
    Result<T, QString> value = readJsonMessage<T>(message, decode);
    if (!value)
        return {std::nullopt, value.error(), QString()};
    return {std::move(*value), QString(), QString()};
}

template <class T>
void CommandClient<T>::onMessage(const QByteArray &message) {
    // If B and then C arrive while A is decoding, B is overwritten and C is decoded after A, so
    // slow decoding skips values instead of building a backlog.
    if (m_decoding) {
        m_newest = message;  // an older one still waiting is dropped
        return;
    }
    startDecoding(message);
}

template <class T>
void CommandClient<T>::startDecoding(QByteArray message) {
    m_decoding = true;
    const std::weak_ptr<CommandClient> weak = this->shared_from_this();
    // The task owns copies of the decoder, name and message. It carries the weak pointer without
    // locking it, so the worker neither touches the client's state nor becomes its last owner.
    backgroundPool().start([weak, decode = m_decode, name = m_kind.name, message = std::move(message)] {
        Decoded decoded = decodeMessage(message, decode, name);
        QCoreApplication *loop = QCoreApplication::instance();
        if (!loop)
            return;  // the application is gone: nobody to answer
        QMetaObject::invokeMethod(
            loop,
            [weak, decoded = std::move(decoded)] {
                if (auto self = weak.lock())
                    self->onDecoded(decoded);
            },
            Qt::QueuedConnection);
    });
}

template <class T>
void CommandClient<T>::onDecoded(const Decoded &decoded) {
    m_decoding = false;
    if (!m_running)
        return;
    if (!decoded.logLine.isEmpty())
        m_kind.log.error(decoded.logLine);
    if (decoded.value) {
        // Keeps the last good value; an error leaves it in place, so a replaying stream still
        // starts with a usable value.
        m_latest = *decoded.value;
        broadcast([&decoded](const EventStream<T> &s) { s.add(*decoded.value); });
    } else {
        broadcast([&decoded](const EventStream<T> &s) { s.addError(decoded.error); });
    }
    // Checked again because a listener may have cancelled the last stream during the broadcast and
    // stopped the client. The slot is emptied before the next decode starts.
    if (m_running && m_newest)
        startDecoding(*std::exchange(m_newest, std::nullopt));
}

template <class T>
void CommandClient<T>::releaseStream(quint64 id) {
    m_streams.erase(id);
    if (m_streams.empty())
        stop();
}

// Ends the client for good, as nothing here sets m_running back to true. The guard makes repeated
// calls harmless and posts the native stop once.
template <class T>
void CommandClient<T>::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_kind.log.debug(QStringLiteral("stopping %1 command client").arg(m_kind.name));
    m_port.close();
    m_newest.reset();
    // The answer may arrive after the client is destroyed, so the callback copies the logger and
    // the text instead of referring to the client.
    m_post([command = m_kind.command](SingboxNativeLibrary &box) { return box.stopCommandClient(command); },
           [log = m_kind.log, refused = QStringLiteral("error stopping %1 command client: ").arg(m_kind.name)](
               const CoreAnswer &answer) {
               if (!answer)
                   log.error(refused + answer.error());
           });
    m_streams.clear();
}

// The template bodies live in this source file, so another message type needs its own
// instantiation here to link.
template class CommandClient<SingboxStats>;
template class CommandClient<QList<SingboxOutboundGroup>>;
