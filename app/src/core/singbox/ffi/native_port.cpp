/*
 * Gives the core a C function for posting texts to numbered ports and carries those texts to
 * listeners on the UI thread. A ReceivePort is a handle on an id in one process-wide registry.
 * post() checks the id and queues a delivery under the mutex; deliver() looks the port up again on
 * the UI thread and either calls its listener or keeps the text until listen() drains it.
 */
#include "core/singbox/ffi/native_port.h"

#include "core_port_api.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace {

struct PortState {
    ReceivePort::Listener listener;
    std::deque<QByteArray> kept;  // arrived before the listener
};

// The process-wide table of open ports. Posting happens on the core's threads under the
// mutex; delivery and everything else on the UI thread.
class PortRegistry : public QObject {
public:
    static PortRegistry &instance() {
        static PortRegistry *registry = [] {
            // Kept for the life of the process, so a core thread that posts late in shutdown does
            // not meet a destroyed registry.
            auto *r = new PortRegistry();
            r->moveToThread(QCoreApplication::instance()->thread());
            // Published last: a core thread sees either null, which postToPort() answers with 0,
            // or a registry already moved to the UI thread.
            s_ready.store(r);
            return r;
        }();
        return *registry;
    }
    static PortRegistry *ifReady() { return s_ready.load(); }

    qint64 open() {
        std::lock_guard lock(m_mutex);
        // Ids start at 1 and are not reused, so a late post to closed port 3 cannot reach port 4,
        // opened after it.
        const qint64 id = ++m_lastId;
        m_ports.emplace(id, std::make_shared<PortState>());
        return id;
    }

    void close(qint64 id) {
        std::lock_guard lock(m_mutex);
        m_ports.erase(id);
    }

    bool isOpen(qint64 id) {
        std::lock_guard lock(m_mutex);
        return m_ports.count(id) != 0;
    }

    void listen(qint64 id, ReceivePort::Listener listener) {
        std::shared_ptr<PortState> state = find(id);
        if (!state)
            return;
        // The listener may close the port while it handles a kept text, so isOpen() is asked again
        // before the next one; `state` keeps the queue alive after the erase. The listener is
        // stored last, once the older texts are out.
        while (!state->kept.empty() && isOpen(id)) {
            const QByteArray message = std::move(state->kept.front());
            state->kept.pop_front();
            listener(message);
        }
        state->listener = std::move(listener);
    }

    int post(qint64 id, const char *text) {
        if (text == nullptr)
            return 0;
        std::lock_guard lock(m_mutex);
        if (m_ports.count(id) == 0)
            return 0;
        // Queued under the lock, so the loop sees posts in the order they were accepted.
        QMetaObject::invokeMethod(
            this, [this, id, message = QByteArray(text)] { deliver(id, message); }, Qt::QueuedConnection);
        // 1 means queued, not delivered: if the port closes before the loop gets there, deliver()
        // drops the text.
        return 1;
    }

private:
    std::shared_ptr<PortState> find(qint64 id) {
        std::lock_guard lock(m_mutex);
        auto it = m_ports.find(id);
        return it == m_ports.end() ? nullptr : it->second;
    }

    void deliver(qint64 id, const QByteArray &message) {
        std::shared_ptr<PortState> state = find(id);
        if (!state)
            return;  // closed since the post
        if (!state->listener) {
            state->kept.push_back(message);
            return;
        }
        // A copy: the listener may close the port, which drops the state's own.
        const ReceivePort::Listener listener = state->listener;
        listener(message);
    }

    static inline std::atomic<PortRegistry *> s_ready{nullptr};
    std::mutex m_mutex;
    qint64 m_lastId = 0;
    std::unordered_map<qint64, std::shared_ptr<PortState>> m_ports;
};

int postToPort(int64_t port, const char *text) {
    PortRegistry *registry = PortRegistry::ifReady();
    return registry ? registry->post(port, text) : 0;
}

const CorePortApi kPortApi{CORE_PORT_API_VERSION, sizeof(CorePortApi), &postToPort};

}  // namespace

ReceivePort::ReceivePort(QString debugName) : m_debugName(std::move(debugName)) {
    m_id = PortRegistry::instance().open();
}

ReceivePort::~ReceivePort() { close(); }

bool ReceivePort::isOpen() const { return PortRegistry::instance().isOpen(m_id); }

void ReceivePort::listen(Listener listener) { PortRegistry::instance().listen(m_id, std::move(listener)); }

void ReceivePort::close() { PortRegistry::instance().close(m_id); }

const CorePortApi *ReceivePort::portApi() { return &kPortApi; }

int ReceivePort::post(qint64 port, const char *text) { return postToPort(port, text); }
