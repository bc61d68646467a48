#pragma once

// A stream of values and error events with any number of listeners, all on the UI thread.
// A listener stays until its subscription is cancelled or destroyed. Errors do not end the
// stream. Hooks: `onFirstListen` runs when the first listener ever comes, `onLastCancel`
// when, having had listeners, the stream loses its last one. A replaying stream hands each
// new listener its latest event (value or error) during listen(). A failed stream (fail())
// has ended with an error: every listener, later ones too, receives it, and nothing follows.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace detail {
struct StreamStateBase {
    virtual ~StreamStateBase() = default;
    virtual void cancel(quint64 id) = 0;
};
}  // namespace detail

class StreamSubscription {
public:
    StreamSubscription() = default;
    StreamSubscription(std::weak_ptr<detail::StreamStateBase> state, quint64 id) : m_state(std::move(state)), m_id(id) {}
    StreamSubscription(StreamSubscription &&other) noexcept { *this = std::move(other); }
    StreamSubscription &operator=(StreamSubscription &&other) noexcept {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~StreamSubscription() { cancel(); }

    void cancel() {
        if (auto state = m_state.lock(); state && m_id)
            state->cancel(m_id);
        m_state.reset();
        m_id = 0;
    }
    bool isActive() const { return m_id != 0 && !m_state.expired(); }

private:
    std::weak_ptr<detail::StreamStateBase> m_state;
    quint64 m_id = 0;
};

template <class T>
class EventStream {
public:
    using DataFn = std::function<void(const T &)>;
    using ErrorFn = std::function<void(const QString &)>;

    struct Hooks {
        std::function<void()> onFirstListen;
        std::function<void()> onLastCancel;
    };

    // A plain broadcast stream.
    explicit EventStream(Hooks hooks = {}) : m_state(std::make_shared<State>(std::move(hooks))) {}
    // A replaying stream seeded with its first event.
    static EventStream replaying(T seed, Hooks hooks = {}) {
        EventStream stream(std::move(hooks));
        stream.m_state->replay = true;
        stream.m_state->latest = Event{std::move(seed)};
        return stream;
    }

    [[nodiscard]] StreamSubscription listen(DataFn onData, ErrorFn onError = {}) const {
        State &s = *m_state;
        const quint64 id = ++s.lastId;
        s.listeners.emplace(id, Listener{std::move(onData), std::move(onError)});
        const bool first = !s.hadListener;
        s.hadListener = true;
        StreamSubscription subscription(m_state, id);
        if (s.failure)
            s.deliverTo(id, Event{Error{*s.failure}});
        else if (s.replay && s.latest)
            s.deliverTo(id, *s.latest);
        if (first && s.hooks.onFirstListen)
            s.hooks.onFirstListen();
        return subscription;
    }

    // The producer's side.
    void add(const T &value) const { m_state->deliver(Event{value}); }
    void addError(const QString &error) const { m_state->deliver(Event{Error{error}}); }
    // Ends the stream with this error (once; later events are dropped).
    void fail(const QString &error) const { m_state->fail(error); }
    // The error the stream ended with, if it did.
    const std::optional<QString> &failure() const { return m_state->failure; }

private:
    struct State;

public:
    // A producer's handle that does not keep the stream alive (for producers the stream's
    // own hooks hold, which would otherwise keep each other alive).
    class WeakProducer {
    public:
        void add(const T &value) const {
            if (auto s = m_state.lock())
                s->deliver(Event{value});
        }
        void addError(const QString &error) const {
            if (auto s = m_state.lock())
                s->deliver(Event{Error{error}});
        }
        void fail(const QString &error) const {
            if (auto s = m_state.lock())
                s->fail(error);
        }
        bool failed() const {
            auto s = m_state.lock();
            return s && s->failure;
        }

    private:
        friend class EventStream;
        explicit WeakProducer(std::weak_ptr<typename EventStream::State> state) : m_state(std::move(state)) {}
        std::weak_ptr<typename EventStream::State> m_state;
    };
    WeakProducer weakProducer() const { return WeakProducer(m_state); }

    // A weak handle on the stream's state; locked, it keeps the stream alive.
    std::weak_ptr<void> weakHandle() const { return m_state; }

    int listenerCount() const { return int(m_state->listeners.size()); }
    bool sameAs(const EventStream &other) const { return m_state == other.m_state; }

private:
    struct Error {
        QString text;
    };
    using Event = std::variant<T, Error>;
    struct Listener {
        DataFn onData;
        ErrorFn onError;
    };
    struct State : detail::StreamStateBase {
        explicit State(Hooks h) : hooks(std::move(h)) {}
        Hooks hooks;
        std::map<quint64, Listener> listeners;
        quint64 lastId = 0;
        bool hadListener = false;
        bool replay = false;
        std::optional<Event> latest;
        std::optional<QString> failure;

        void deliverTo(quint64 id, const Event &event) {
            auto it = listeners.find(id);
            if (it == listeners.end())
                return;
            const Listener listener = it->second;  // the callback may cancel itself
            if (const T *value = std::get_if<T>(&event)) {
                if (listener.onData)
                    listener.onData(*value);
            } else if (listener.onError) {
                listener.onError(std::get<Error>(event).text);
            }
        }
        void deliver(const Event &event) {
            if (failure)
                return;
            if (replay)
                latest = event;
            // Listeners that come during delivery wait for the next event.
            const quint64 last = lastId;
            for (auto it = listeners.begin(); it != listeners.end() && it->first <= last;) {
                const quint64 id = it->first;
                deliverTo(id, event);
                it = listeners.upper_bound(id);
            }
        }
        void fail(const QString &error) {
            if (failure)
                return;
            failure = error;  // set first: a listener may ask whether the stream ended
            const quint64 last = lastId;
            for (auto it = listeners.begin(); it != listeners.end() && it->first <= last;) {
                const quint64 id = it->first;
                deliverTo(id, Event{Error{error}});
                it = listeners.upper_bound(id);
            }
        }
        void cancel(quint64 id) override {
            if (listeners.erase(id) && listeners.empty() && hooks.onLastCancel)
                hooks.onLastCancel();
        }
    };

    std::shared_ptr<State> m_state;
};

// A stream fed from `source` while it has listeners: `onValue(out, value)` and
// `onError(out, text)` forward each event of the source to `out`, and a failed source fails
// it. The relayed stream keeps itself alive while listened to (the holders that follow it
// keep only the subscription), and stops listening to the source when its last listener
// leaves.
template <class U, class T, class OnValue, class OnError>
EventStream<U> relayStream(EventStream<T> source, OnValue onValue, OnError onError) {
    struct Link {
        std::optional<typename EventStream<U>::WeakProducer> out;
        std::weak_ptr<void> weakSelf;
        std::shared_ptr<void> self;  // set while listened to
        StreamSubscription subscription;
    };
    auto link = std::make_shared<Link>();
    typename EventStream<U>::Hooks hooks;
    // A source that ended with an error (EventStream::fail) ends the relayed stream with it.
    hooks.onFirstListen = [link, source, onValue, onError] {
        link->self = link->weakSelf.lock();
        const auto ended = source.weakProducer();
        link->subscription = source.listen([link, onValue](const T &value) { onValue(*link->out, value); },
                                           [link, onError, ended](const QString &error) {
                                               if (ended.failed())
                                                   link->out->fail(error);
                                               else
                                                   onError(*link->out, error);
                                           });
    };
    // Only the cancelling subscription then holds the stream, until its cancel returns.
    hooks.onLastCancel = [link] {
        link->subscription.cancel();
        link->self.reset();
    };
    EventStream<U> relayed(std::move(hooks));
    link->out = relayed.weakProducer();
    link->weakSelf = relayed.weakHandle();
    return relayed;
}

// The values of `source` passed through `fn`; errors pass unchanged.
template <class U, class T, class Fn>
EventStream<U> mapStream(EventStream<T> source, Fn fn) {
    return relayStream<U>(
        std::move(source), [fn](const auto &out, const T &value) { out.add(fn(value)); },
        [](const auto &out, const QString &error) { out.addError(error); });
}
