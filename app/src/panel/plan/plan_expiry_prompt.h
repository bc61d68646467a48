#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class PlanExpiredNotifier;

// When the home screen asks the user to buy a plan. Each time the expiry check comes back
// expired it checks at once and then every 5 s for as long as its check lives; a check asks
// for the prompt only while none is open, so there is never a second one. The view opens
// the prompt on promptRequested() and reports its closing with closed().
class PlanExpiryPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its plan-expiry check")
    Q_PROPERTY(bool prompting READ prompting NOTIFY promptingChanged)
public:
    static constexpr std::chrono::milliseconds kInterval{5000};

    // Follows the check's changes from now on; the value it has now starts nothing.
    explicit PlanExpiryPrompt(PlanExpiredNotifier &check, QObject *parent = nullptr);

    bool prompting() const { return m_prompting; }
    // The repeating check, named "planCheckTimer".
    QTimer &timer() { return m_timer; }

    // The prompt went away: a later check may raise it again.
    Q_INVOKABLE void closed();

Q_SIGNALS:
    void promptRequested();
    void promptingChanged();

private:
    // One check now, then the timer anew.
    void restart();
    void checkNow();

    PlanExpiredNotifier &m_check;
    QTimer m_timer;
    bool m_prompting = false;
};
