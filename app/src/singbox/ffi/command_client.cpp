/*
 * Starts one core client per object and turns the bytes it posts into typed values or errors on a
 * set of streams. start opens the port and hands its id to the core; the port is read only once a
 * stream gets its first listener, and from then on onMessage decodes each message and broadcast
 * sends it to the streams in m_streams. When the last stream is released, stop closes the port,
 * tells the core and calls the owner back. A stopped client cannot be started again.
 */
#include "singbox/ffi/command_client.h"

#include "singbox/ffi/core_text.h"
#include "singbox/ffi/singbox_native_library.h"
#include "singbox/model/singbox_outbound_group.h"
#include "singbox/model/singbox_stats.h"
#include "singbox/singbox_service.h"


// m_port takes its name from m_texts, because the parameter has been moved from by then; m_texts
// must therefore stay declared before m_port.
template <class T>
CommandClient<T>::CommandClient(CommandClientTexts texts, Decode decode, Library library,
                                std::function<void()> onStopped)
    : m_texts(std::move(texts)), m_decode(std::move(decode)), m_library(std::move(library)),
      m_onStopped(std::move(onStopped)), m_port(m_texts.portName) {}

template <class T>
std::shared_ptr<CommandClient<T>> CommandClient<T>::start(CommandClientTexts texts, Decode decode, Library library,
                                                          std::function<void()> onStopped) {
    auto client = std::make_shared<CommandClient>(std::move(texts), std::move(decode), std::move(library),
                                                  std::move(onStopped));
    QString answer;
    try {
        answer = client->m_library()->startCommandClient(client->m_texts.command, client->m_port.id());
    } catch (...) {
        client->m_port.close();
        throw;
    }
    // A refusal leaves by exception, so the owner never stores this client and onStopped is not
    // called.
    if (!answer.isEmpty()) {
        client->m_texts.log.error(client->m_texts.startRefusedPrefix + answer);
        client->m_port.close();
        client->m_running = false;
        throw CoreAnswerError(answer);
    }
    return client;
}

template <class T>
EventStream<T> CommandClient<T>::sharedStream() {
    return m_streams.empty() ? newStream(false) : m_streams.begin()->second;
}

template <class T>
EventStream<T> CommandClient<T>::newStream(bool replayLatest) {
    // Weak, because the client keeps the streams that hold these hooks: a shared pointer here
    // would form a cycle and the client would never be freed.
    const std::weak_ptr<CommandClient> weak = this->shared_from_this();
    const quint64 id = ++m_lastStreamId;
    typename EventStream<T>::Hooks hooks;
    hooks.onFirstListen = [weak, id, replayLatest] {
        if (auto self = weak.lock()) {
            // The latest value first: attaching the port may hand over kept messages, which
            // reach this stream by themselves and must not be replayed a second time.
            auto it = self->m_streams.find(id);
            if (replayLatest && self->m_latest && it != self->m_streams.end())
                it->second.add(*self->m_latest);
            self->attachPort();
        }
    };
    hooks.onLastCancel = [weak, id] {
        if (auto self = weak.lock())
            self->releaseStream(id);
    };
    EventStream<T> made(std::move(hooks));
    m_streams.emplace(id, made);
    return made;
}

template <class T>
void CommandClient<T>::attachPort() {
    // Each stream's first listener comes here, but the port is listened to once: with two
    // active-group streams the second call returns at once.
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

template <class T>
void CommandClient<T>::onMessage(const QByteArray &message) {
    if (!message.isValidUtf8()) {
        m_texts.log.error(m_texts.notTextPrefix + coreTextExcerpt(message));
        broadcast([](const EventStream<T> &s) { s.addError(QStringLiteral("invalid type")); });
        return;
    }
    // The mark is tested before the JSON parser sees the message: for "error:timeout" the log gets
    // the whole text, while the listeners get "timeout".
    static constexpr QByteArrayView kErrorMark("error:");
    if (message.startsWith(kErrorMark)) {
        const QString text = coreTextExcerpt(message);
        m_texts.log.error(m_texts.errorReceivedPrefix.isEmpty() ? text : m_texts.errorReceivedPrefix + text);
        const QString error = coreTextExcerpt(QByteArrayView(message).sliced(kErrorMark.size()));
        broadcast([&error](const EventStream<T> &s) { s.addError(error); });
        return;
    }
    const Result<T, QString> value = readJsonMessage<T>(message, m_decode);
    if (!value) {
        broadcast([&value](const EventStream<T> &s) { s.addError(value.error()); });
        return;
    }
    // Stored before the broadcast, so a stream made by a listener meanwhile, which the copied map
    // lacks, can still replay this value. Errors return earlier and leave the last good value in
    // place.
    m_latest = *value;
    broadcast([&value](const EventStream<T> &s) { s.add(*value); });
}

template <class T>
void CommandClient<T>::releaseStream(quint64 id) {
    m_streams.erase(id);
    if (m_streams.empty())
        stop();
}

template <class T>
void CommandClient<T>::stop() {
    if (!m_running)
        return;
    // Cleared first, so a nested call returns at the check above and the core is told to stop
    // once.
    m_running = false;
    const auto keepAlive = this->shared_from_this();  // onStopped drops the owner's reference
    m_texts.log.debug(m_texts.stopping);
    m_port.close();
    // A refusal or an exception is only logged, so that the owner is still called back and can
    // start a new client later.
    try {
        const QString answer = m_library()->stopCommandClient(m_texts.command);
        if (!answer.isEmpty())
            m_texts.logStopRefused(answer);
    } catch (const std::exception &e) {
        m_texts.logStopRefused(QString::fromUtf8(e.what()));
    }
    m_streams.clear();
    if (m_onStopped)
        m_onStopped();
}

// The member templates are defined in this file, so any further message type needs its own line
// here to link.
template class CommandClient<SingboxStats>;
template class CommandClient<QList<SingboxOutboundGroup>>;
