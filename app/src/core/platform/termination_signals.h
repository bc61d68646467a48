#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <memory>

// The termination signals a desktop session or a terminal sends (SIGTERM at logout, SIGINT,
// SIGHUP), turned into a Qt signal on the event loop, so that the application stops as its
// own Quit does. The first one also arms a bound: a stop that has not ended the process by
// then ends it at once. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStopBound{5000};

    explicit TerminationSignals(std::chrono::milliseconds stopBound = kStopBound, QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (they are not when the self-pipe cannot be made).
    bool installed() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Once, for the first signal; later ones only count against the bound.
    void received(int signalNumber);

private:
    void readSignal();

    std::chrono::milliseconds m_stopBound;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_stopping = false;
};
