#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class AppContainer;

// What the start-up indicator says: nothing while start-up is quick; once a wait has lasted a
// few seconds, what it is waiting for (the keyring, the panel), following each new stage.
class StartupProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds kQuietWait{3000};
    enum class Waiting { Nothing, Keyring, Panel };

    static std::unique_ptr<StartupProgress> create(AppContainer &container);
    static StartupProgress *create(QQmlEngine *, QJSEngine *);  // the container's instance
    explicit StartupProgress(std::chrono::milliseconds quietWait, QObject *parent = nullptr);

    // Start-up waits for this now; Nothing ends the wait.
    void waitFor(Waiting what);
    QString waitingText() const;

Q_SIGNALS:
    void changed();

private:
    Waiting m_waiting = Waiting::Nothing;
    bool m_long = false;  // the wait has lasted the quiet time
    QTimer m_quiet;
};
