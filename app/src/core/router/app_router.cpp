/*
 * Decides which pages are open and tells views and waiting callers about it. Two stacks hold the
 * entries: m_root for top-level pages and the shell, m_shell for the pages inside the shell, which
 * count as visible while the shell is on top of m_root. go(), push() and refresh() lead to
 * navigate(), which applies the redirects, matches a route, changes the stacks and calls publish()
 * for the signals. An entry carries an outcome that close() completes once, and that is what
 * push() waits for.
 */
#include "core/router/app_router.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/platform/crash_reporter.h"
#include "core/router/router_listenable.h"
#include "core/session/auth_state_provider.h"

#include <QCoroSignal>

namespace {
constexpr int kMaxRedirects = 5;
}

AppRouter::AppRouter(const AuthStateProvider &auth, RouterListenable &listenable, QObject *parent)
    : QObject(parent), m_auth(auth), m_listenable(listenable) {
    m_listenable.addListener([this] { refresh(); });
    // Runs before create() connects its observer, so the first page leaves no breadcrumb.
    navigate(m_auth.authData().isEmpty() ? Routes::signInLocation() : Routes::homeLocation(), false);
}

AppRouter::~AppRouter() {
    // The listener goes first, so no refresh() can reach a router being taken down; closing the
    // entries then releases callers still waiting in push().
    m_listenable.removeListener();
    for (const auto &entry : std::as_const(m_shell))
        close(entry);
    for (const auto &entry : std::as_const(m_root))
        close(entry);
}

std::unique_ptr<AppRouter> AppRouter::create(AppContainer &container) {
    auto router = std::make_unique<AppRouter>(container.get<AuthStateProvider>(), container.get<RouterListenable>());
    // A panel call without a session (or with a refused one) asks for the sign-in.
    AppRouter *shown = router.get();
    // Repeated signals do not pile up sign-in pages: navigate() does nothing when the target is
    // already the current location.
    QObject::connect(&container.get<AuthStateProvider>(), &AuthStateProvider::signInRequired, shown,
                     [shown] { shown->pushPage(Routes::signInLocation()); });
    // The one navigation observer: page changes as breadcrumbs of crash reports.
    CrashReporter *reporter = &container.get<CrashReporter>();
    QObject::connect(router.get(), &AppRouter::pageShown, router.get(), [reporter](const QString &name) {
        if (!reporter->isStarted())
            return;
        CrashReportBreadcrumb crumb;
        crumb.category = QStringLiteral("navigation");
        crumb.type = QStringLiteral("navigation");
        crumb.level = QStringLiteral("info");
        crumb.timestamp = std::chrono::system_clock::now();
        crumb.message = name;
        crumb.data = {{QStringLiteral("to"), name}};
        reporter->addBreadcrumb(std::move(crumb));
    });
    return router;
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<AppRouter>(); }

bool AppRouter::shellOnTop() const { return !m_root.isEmpty() && m_root.last().route->kind == PageKind::shell; }

QString AppRouter::location() const {
    // The shell's own entry has an empty location, so the page on top inside it answers instead.
    if (shellOnTop())
        return m_shell.isEmpty() ? QString() : m_shell.last().location;
    return m_root.isEmpty() ? QString() : m_root.last().location;
}

void AppRouter::go(const QString &location) { navigate(location, false); }

QCoro::Task<void> AppRouter::push(QString location) {
    const Closed closed = navigate(location, true);
    // Null means that no page was opened to wait for. A slot may also have closed the page while
    // navigate() was signalling; done has then fired already, and waiting for it would never end.
    if (!closed || closed->done)
        co_return;
    co_await qCoro(&closed->signal, &TaskDoneSignal::done);
}

void AppRouter::pushPage(const QString &location) {
    runDetached(push(location), QStringLiteral("opening a page"));
}

// The trigger fired: the current location is redirected again.
void AppRouter::refresh() {
    // Looks at the top location alone; pages underneath are checked when pop() uncovers them.
    const QString current = location();
    if (redirected(current) != current)
        navigate(current, false);
}

QString AppRouter::redirected(QString location) const {
    for (int hop = 0; hop < kMaxRedirects; ++hop) {
        const QString path = Routes::pathOf(location);
        const auto next = m_listenable.redirect(path);
        // The rule sees just the path, so when it answers with that same path the full location is
        // returned, keeping what pathOf() left out.
        if (!next || *next == path || *next == location)
            return location;
        location = *next;
    }
    // With A and B redirecting to each other, a start at A gives B, A, B, A, B and stops at B
    // after five hops.
    log().warning(QStringLiteral("too many redirects, stopping at [%1]").arg(Routes::pathOf(location)));
    return location;
}

AppRouter::Entry AppRouter::makeEntry(const Wanted &wanted, Change &change) {
    // The shell is a frame around other pages, so it is not reported as a page shown.
    if (wanted.route->kind != PageKind::shell)
        change.shown << wanted.route->name;
    return Entry{m_nextId++, wanted.route, wanted.location, wanted.params, std::make_shared<TaskOutcome<void>>()};
}

// The stack becomes `wanted`; the entries it already starts with are kept as they are.
void AppRouter::replaceStack(QList<Entry> &stack, const QList<Wanted> &wanted, bool &changed, Change &change) {
    qsizetype keep = 0;
    // From A, B to A, C the entry A stays, with its id and its waiting push() callers; B is closed
    // and C gets a new entry.
    while (keep < stack.size() && keep < wanted.size() && stack[keep].route == wanted[keep].route &&
           stack[keep].location == wanted[keep].location)
        ++keep;
    if (keep == stack.size() && keep == wanted.size())
        return;
    // Copied out so that closing can wait until this stack has its new form: close() emits done,
    // which may resume a push() caller at once.
    const QList<Entry> removed = stack.mid(keep);
    stack.resize(keep);
    for (qsizetype i = keep; i < wanted.size(); ++i)
        stack.append(makeEntry(wanted[i], change));
    for (const auto &entry : removed)
        close(entry);
    changed = true;
}

AppRouter::Closed AppRouter::navigate(const QString &requested, bool push) {
    const QString target = redirected(requested);
    const QString before = location();
    if (target == before)
        return nullptr;
    Change change;
    const auto found = Routes::match(target);
    if (!found) {
        log().warning(QStringLiteral("no page for [%1]").arg(Routes::pathOf(target)));
        // The unknown location is kept on the not-found entry, so location() reports it. Returning
        // null below lets push() finish at once.
        const QList<Wanted> root{{&Routes::notFound(), target, {}}};
        replaceStack(m_root, root, change.root, change);
        replaceStack(m_shell, {}, change.shell, change);
        publish(before, change);
        return nullptr;
    }
    const Wanted leaf{found->route, target, found->params};
    // A page outside the shell always goes on the root stack, even when the shell is showing.
    if (push && (!leaf.route->inShell || !shellOnTop())) {
        // Over a top-level page (the sign-up form, say) any page lies on the root stack.
        m_root.append(makeEntry(leaf, change));
        change.root = true;
    } else if (push) {
        m_shell.append(makeEntry(leaf, change));
        change.shell = true;
    } else if (!leaf.route->inShell) {
        replaceStack(m_root, {leaf}, change.root, change);
        replaceStack(m_shell, {}, change.shell, change);
    } else {
        // A child page lies on its parent's page.
        QList<Wanted> chain;
        // Going to a child while its parent is already open keeps the parent's entry, because
        // replaceStack() finds the same route and location at the start.
        if (const RouteDefinition *parent = Routes::byKey(leaf.route->parent))
            chain.append(Wanted{parent, parent->path, {}});
        chain.append(leaf);
        replaceStack(m_root, {Wanted{&Routes::shell(), QString(), {}}}, change.root, change);
        replaceStack(m_shell, chain, change.shell, change);
    }
    const Entry &top = shellOnTop() ? m_shell.last() : m_root.last();
    // Copied before publish(): a slot may navigate and change the stacks, which would leave the
    // reference top dangling.
    const Closed closed = top.closed;
    publish(before, change);
    return closed;
}

bool AppRouter::canPop() const { return (shellOnTop() && m_shell.size() > 1) || m_root.size() > 1; }

void AppRouter::pop() {
    const QString before = location();
    Change change;
    Entry removed;
    // Pages inside the shell go first, down to one; after that the root stack, which keeps its
    // last entry as well.
    if (shellOnTop() && m_shell.size() > 1) {
        removed = m_shell.takeLast();
        change.shell = true;
    } else if (m_root.size() > 1) {
        removed = m_root.takeLast();
        change.root = true;
        // Pages inside the shell cannot stay open without it, so they are closed along with it.
        if (removed.route->kind == PageKind::shell) {
            for (const auto &entry : std::as_const(m_shell))
                close(entry);
            m_shell.clear();
            change.shell = true;
        }
    } else {
        log().warning(QStringLiteral("nothing to pop"));
        return;
    }
    close(removed);
    const Entry &top = shellOnTop() && !m_shell.isEmpty() ? m_shell.last() : m_root.last();
    // The uncovered page has no new entry, so makeEntry() did not report it; it is added by hand.
    change.shown << top.route->name;
    publish(before, change);
    // The redirect rules may have changed while the uncovered page lay below, so it is checked
    // now.
    refresh();
}

void AppRouter::publish(const QString &before, const Change &change) {
    // Called once both stacks are final, so slots that ask for pages() or location() get the
    // finished state.
    if (change.root)
        Q_EMIT pagesChanged(rootNavigator);
    if (change.shell)
        Q_EMIT pagesChanged(shellNavigator);
    if (change.root || change.shell)
        Q_EMIT canPopChanged();
    for (const QString &name : change.shown) {
        log().debug(QStringLiteral("showing [%1]").arg(name));
        Q_EMIT pageShown(name);
    }
    if (location() != before)
        Q_EMIT locationChanged();
}

void AppRouter::close(const Entry &entry) {
    auto &closed = *entry.closed;
    if (closed.done)
        return;
    // Set before the signal, so a close() from a resumed caller returns early and done is not
    // emitted twice.
    closed.done = true;
    closed.value = true;
    Q_EMIT closed.signal.done();
}

void AppRouter::pageClosed(int entryId) {
    // Completes the outcome but leaves the entry on its stack; an id that is on neither stack does
    // nothing.
    for (const auto *stack : {&m_root, &m_shell})
        for (const auto &entry : *stack)
            if (entry.id == entryId)
                close(entry);
}

int AppRouter::getCurrentIndex() const {
    const QString path = Routes::pathOf(location());
    if (path == Routes::signInLocation())
        return 0;
    const QStringList &tabs = Routes::tabLocations();
    // Starts at 1 because 0 is already the answer when no tab matches. The first matching prefix
    // wins, so the order of the tabs matters if one path begins with another.
    for (int i = 1; i < tabs.size(); ++i)
        if (path.startsWith(tabs[i]))
            return i;
    return 0;
}

void AppRouter::switchTab(int index) {
    const QStringList &tabs = Routes::tabLocations();
    if (index < 0 || index >= tabs.size()) {
        log().warning(QStringLiteral("no tab [%1]").arg(index));
        return;
    }
    // Uses go(), not push(), so pages lying over the tab are closed rather than kept underneath.
    go(tabs[index]);
}

QVariantList AppRouter::pages(const QString &navigator) const {
    // Any name other than shellNavigator gets the root stack.
    const QList<Entry> &stack = navigator == shellNavigator ? m_shell : m_root;
    QVariantList list;
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const Entry &entry = stack[i];
        // pageClosed() finds an entry by this id. The lowest page of a stack reports canPop as
        // false.
        list << QVariantMap{{QStringLiteral("entryId"), entry.id},
                            {QStringLiteral("name"), entry.route->name},
                            {QStringLiteral("source"), entry.route->page},
                            {QStringLiteral("immediate"), entry.route->kind != PageKind::fullScreen},
                            {QStringLiteral("canPop"), i > 0},
                            {QStringLiteral("params"), entry.params}};
    }
    return list;
}

#include "moc_app_router.cpp"
