#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <memory>

class AppContainer;

// The panel session of this process, in memory only: whether a token is in use and which.
// The stored copy of the token belongs to the panel cache. The token stays on the C++ side:
// views see `isLoggedIn` only, and no log line or text form carries it.
// Views reach it as the QML singleton Session.
class AuthStateProvider : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Session)
    QML_SINGLETON
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
public:
    explicit AuthStateProvider(QObject *parent);
    static std::unique_ptr<AuthStateProvider> create(AppContainer &container);
    static AuthStateProvider *create(QQmlEngine *, QJSEngine *);  // the container's instance

    bool isLoggedIn() const { return m_isLoggedIn; }
    // The token sent as "Authorization"; empty when logged out.
    const QString &authData() const { return m_authData; }

    // Both notify after every call, also when nothing changed.
    void login(const QString &token);
    void logout();

    // Counts sign-outs: a sign-in answered after one is not taken.
    quint64 logouts() const { return m_logouts; }
    // Counts sessions: a sign-in after a sign-out, or with another token, starts a new one.
    quint64 session() const { return m_session; }
    // Runs `rebuild` whenever a session other than the current one is signed in, for as long
    // as `context` lives: what a holder built for one session's account is built again for
    // the next.
    void onNewSession(QObject *context, std::function<void()> rebuild) const;

    // A panel call found no session, or the panel refused it: whoever shows the pages takes
    // the user to the sign-in. The panel client reports it here and navigates nowhere itself.
    void requireSignIn() { Q_EMIT signInRequired(); }

Q_SIGNALS:
    void changed();
    void signInRequired();

private:
    bool m_isLoggedIn = false;
    QString m_authData;
    quint64 m_session = 0;
    quint64 m_logouts = 0;
};
