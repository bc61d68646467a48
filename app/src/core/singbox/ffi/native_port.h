#pragma once

// The client's side of the core's message ports: 64-bit port ids made here, to which the
// core posts texts from any of its threads. Each post is copied and queued to the UI event
// loop; every port is one FIFO. Texts that arrive before a port has its listener are kept
// and handed over, in order, when the listener comes. A post to an unknown or closed port
// is answered "closed" (0) and dropped.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct CorePortApi;

class ReceivePort {
public:
    using Listener = std::function<void(const QByteArray &message)>;

    // Opens a port; must be made on the UI thread.
    explicit ReceivePort(QString debugName);
    ~ReceivePort();
    ReceivePort(const ReceivePort &) = delete;
    ReceivePort &operator=(const ReceivePort &) = delete;

    qint64 id() const { return m_id; }
    const QString &debugName() const { return m_debugName; }
    bool isOpen() const;

    // Sets the one listener; texts kept so far are handed to it at once, in order.
    void listen(Listener listener);
    // Later posts are refused and queued texts dropped. Closing twice does nothing.
    void close();

    // What setupOnce hands to the core.
    static const CorePortApi *portApi();
    // The port function itself, as the core calls it: 1 queued, 0 closed.
    static int post(qint64 port, const char *text);

private:
    QString m_debugName;
    qint64 m_id = 0;
};
