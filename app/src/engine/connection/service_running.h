#pragma once

#include <QObject>
#include <memory>
#include <optional>

class AppContainer;
class ConnectionNotifier;

// True exactly while the connection is Connected (false in its error state); none until the
// first status came. Statistics, proxy groups and option checks follow it.
class ServiceRunning : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
public:
    explicit ServiceRunning(ConnectionNotifier &connection, QObject *parent = nullptr);
    static std::unique_ptr<ServiceRunning> create(AppContainer &container);

    const std::optional<bool> &value() const { return m_value; }
    bool running() const { return m_value.value_or(false); }

Q_SIGNALS:
    // Only when the value changes.
    void changed();

private:
    void update();
    ConnectionNotifier &m_connection;
    std::optional<bool> m_value;
};
