#pragma once

#include "core/async/task_outcome.h"
#include "core/logger/logger.h"
#include "core/router/app_routes.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <concepts>
#include <memory>

class AppContainer;
class AuthStateProvider;
class RouterListenable;

template <class Route>
concept TypedRoute = requires(const Route &route) {
    { route.location() } -> std::convertible_to<QString>;
};

// The client's router: the location shown, the redirect applied to every navigation and two
// page stacks, the root navigator's (top-level pages, or the shell) and the shell's (its
// child pages). Views show the stacks (RouterNavigator.qml) and navigate through it, as the
// QML singleton Router. The first location is "/index" when a token is in use at its
// creation, else "/login"; signing in or out never makes a new router.
class AppRouter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
    VARCEL_APP_LOGGER(AppRouter)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int currentIndex READ getCurrentIndex NOTIFY locationChanged)
    // Whether pop() has a page to close.
    Q_PROPERTY(bool canPop READ canPop NOTIFY canPopChanged)
public:
    static inline const QString rootNavigator = QStringLiteral("root");
    static inline const QString shellNavigator = QStringLiteral("shell");

    AppRouter(const AuthStateProvider &auth, RouterListenable &listenable, QObject *parent = nullptr);
    ~AppRouter() override;
    static std::unique_ptr<AppRouter> create(AppContainer &container);
    static AppRouter *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // The location shown: the top page's.
    QString location() const;

    // Shows the location (after the redirect) in place of the current stacks; the pages both
    // have in common stay as they are. A location that is already shown changes nothing; one
    // that matches no route, or carries malformed parameters, shows the not-found page.
    Q_INVOKABLE void go(const QString &location);
    // Puts the location's page on top: over a top-level page on the root stack, over the
    // shell in its stack. Completes when that page is closed (popped, replaced, or destroyed
    // with its view), and at once when nothing was opened.
    QCoro::Task<void> push(QString location);
    // push() for views, whose call nobody awaits.
    Q_INVOKABLE void pushPage(const QString &location);
    // Closes the top page; the last page of the window stays. The page it reveals passes the
    // redirect like any other (a page opened over one the user may no longer see).
    Q_INVOKABLE void pop();
    bool canPop() const;
    // The location of the route at `path` with these parameters (by the fields views read
    // them by): Router.locationOf(Routes.subscriptionDetails, {id: plan.id}).
    Q_INVOKABLE QString locationOf(const QString &path, const QVariantMap &params) const {
        return Routes::location(path, params);
    }

    template <TypedRoute Route>
    void go(const Route &route) { go(route.location()); }
    template <TypedRoute Route>
    QCoro::Task<void> push(const Route &route) { return push(route.location()); }

    // The rail entry the location belongs to, 0 to 6.
    Q_INVOKABLE int getCurrentIndex() const;
    Q_INVOKABLE void switchTab(int index);

    // For the views of the two navigators ("root", "shell"): their pages, bottom first, each
    // {entryId, name, source, immediate, canPop, params}.
    Q_INVOKABLE QVariantList pages(const QString &navigator) const;
    // A page's view is gone: a push waiting for it completes.
    Q_INVOKABLE void pageClosed(int entryId);

Q_SIGNALS:
    void locationChanged();
    void pagesChanged(const QString &navigator);
    void canPopChanged();
    // Every page built, and the page a pop reveals, by page name.
    void pageShown(const QString &name);

private:
    using Closed = std::shared_ptr<TaskOutcome<void>>;
    struct Entry {
        int id = 0;
        const RouteDefinition *route = nullptr;
        QString location;
        QVariantMap params;
        Closed closed;
    };
    struct Wanted {
        const RouteDefinition *route;
        QString location;
        QVariantMap params;
    };
    struct Change {
        bool root = false;
        bool shell = false;
        QStringList shown;
    };

    void refresh();
    QString redirected(QString location) const;
    Closed navigate(const QString &location, bool push);
    Entry makeEntry(const Wanted &wanted, Change &change);
    void replaceStack(QList<Entry> &stack, const QList<Wanted> &wanted, bool &changed, Change &change);
    void publish(const QString &before, const Change &change);
    static void close(const Entry &entry);
    bool shellOnTop() const;

    const AuthStateProvider &m_auth;
    RouterListenable &m_listenable;
    QList<Entry> m_root;
    QList<Entry> m_shell;
    int m_nextId = 1;
};
