// From pressing "Log in" to the home screen shown, in the root view offscreen over the app's
// container (a real SQLite file and preferences in a temporary folder, the development core)
// against the local panel in this process, and a bare QNetworkAccessManager sending the same
// requests one after the other, measured in the same run.
//   bench_login_home [rounds]
// Each round starts afresh: new folder, container, panel and view, the intro already done, so
// a sign-in goes straight to the home screen. The clock starts at the click on "Log in" and
// stops when the first frame drawn after the home page became the shell's top page has been
// swapped. Printed: the median of the whole and of its parts (the sign-in request, its token
// kept, until the session is signed in; from there the route change with the shell and home
// pages made, which happen in one go, and that split in two; the home page's first frame),
// the bare requests, the ratio, and apart, from the home screen until the subscription sync
// has made the plan's profile active (the connect button in a frame).
// The bare side replays what the panel received between the click and the home screen:
// method, path, query, body, Authorization and Content-Type, over a manager that first sent
// what the sign-in screen had sent (so its connection is as warm as the app's). Then a bare
// QML page of the same items as the home screen (mode choice, connect button, selected
// server, traffic and plan cards in a scrolling column, Material style) is made in a window
// already shown, to its first frame: the floor is the bare requests plus that page. A round
// before the measured ones warms the caches.
#include "bare_download.h"
#include "stall_meter.h"
#include "views/panel_view_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 20000;

double span(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop (no sleeping in between) until `done` holds or the time runs out; says
// what it waited for when it does.
bool runUntil(const std::function<bool()> &done, const char *what, int ms = kWaitMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    if (done())
        return true;
    std::fprintf(stderr, "timed out after %d s waiting for %s\n", ms / 1000, what);
    return false;
}

struct Round {
    double request, home, route, pages, frame, total, active, bare, barePage;
    QStringList exchanges;  // what the bare side replayed, "METHOD /path"
};

// The moments of one sign-in, taken where they happen.
struct Marks {
    std::optional<Clock::time_point> click, signedIn, routed, pageCreated, shown, active;
    bool framing = false;        // a frame began after the page was made
    bool profileActive = false;  // the active profile is there (the button follows)
    size_t requestsAtShown = 0;
};

// The requests the panel received from `first` to `end`, sent again the plain way, one after
// the other; how long they took.
std::optional<double> replayBare(QNetworkAccessManager &manager, const DevPanel &panel, size_t first, size_t end,
                                 QStringList &names) {
    const std::vector<LocalHttpServer::Hit> hits(panel.requests().begin() + first, panel.requests().begin() + end);
    const auto start = Clock::now();
    for (const auto &hit : hits) {
        QUrl url = panel.url(QString::fromUtf8(hit.path));
        url.setQuery(QString::fromUtf8(hit.query));
        QNetworkRequest request(url);
        request.setTransferTimeout(kWaitMs);
        for (const char *name : {"Authorization", "Content-Type"})
            if (const QByteArray value = hit.header(name); !value.isEmpty())
                request.setRawHeader(name, value);
        QCoro::Task<qint64> sending = bareExchange(manager, request, hit.method, hit.body);
        if (QCoro::waitFor(std::move(sending)) < 0) {
            std::fprintf(stderr, "the bare %s %s failed\n", hit.method.constData(), hit.path.constData());
            return std::nullopt;
        }
    }
    const double ms = span(start, Clock::now());
    for (const auto &hit : hits)
        names << QString::fromLatin1(hit.method + ' ' + hit.path);
    return ms;
}

// The home screen's items, bare: no holders, routes or leases, the texts fixed.
const char *const kBareHomePage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
ScrollView {
    id: scroll
    anchors.fill: parent
    contentWidth: availableWidth
    ColumnLayout {
        width: scroll.availableWidth
        spacing: 0
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Repeater { model: ["Rule", "Global"]; RadioButton { required property string modelData; text: modelData; checked: modelData === "Rule" } }
        }
        RoundButton { Layout.alignment: Qt.AlignHCenter; implicitWidth: 160; implicitHeight: 160; text: "Connect"; highlighted: true }
        Item { implicitHeight: 5 }
        ItemDelegate { Layout.alignment: Qt.AlignHCenter; text: "Local SOCKS 1"; icon.name: "network" }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            Repeater {
                model: ["Upload", "Download"]
                Pane {
                    id: stat
                    required property string modelData
                    Material.elevation: 1
                    ColumnLayout { Label { text: stat.modelData } Label { text: "0 B/s"; font.pixelSize: 18 } }
                }
            }
        }
        Pane {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Material.elevation: 1
            ColumnLayout {
                Label { text: "Starter"; font.pixelSize: 18 }
                Label { text: "Expires 2027-01-01" }
                ProgressBar { value: 0.3 }
                Label { text: "3.0 GB of 10.0 GB" }
            }
        }
    }
}
)";

// The bare page made in a window already shown (as the home page is made in the client's),
// to its first frame swapped; how long that took.
std::optional<double> bareHomePage() {
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({});
    QQmlComponent host(view.engine());
    host.setData("import QtQuick\nItem {}\n", QUrl());
    view.setContent(QUrl(), &host, host.create());
    view.resize(860, 540);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return std::nullopt;
    bool drawn = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { drawn = true; }, Qt::DirectConnection);
    QTest::qWait(50);
    drawn = false;
    const auto start = Clock::now();
    QQmlComponent page(view.engine());
    page.setData(kBareHomePage, QUrl(QStringLiteral("bare_home.qml")));
    auto *item = qobject_cast<QQuickItem *>(page.create());
    if (!item) {
        std::fprintf(stderr, "the bare page did not load: %s\n", qPrintable(page.errorString()));
        return std::nullopt;
    }
    item->setParentItem(view.rootObject());
    if (!runUntil([&] { return drawn; }, "the bare page's first frame"))
        return std::nullopt;
    const double ms = span(start, Clock::now());
    delete item;
    return ms;
}

std::optional<Round> signInOnce() {
    PanelViewFixture f;
    if (!f.container.get<Preferences>().introCompleted().update(true)) {
        std::fprintf(stderr, "could not mark the intro done\n");
        return std::nullopt;
    }
    Marks marks;
    QObject watching;  // the connections end with the round
    // QML handlers of a signal run before the others, in the order they were made: this one,
    // made before the view's navigators, sees the route change before they make the pages
    // (the mark is left out should the root navigator have moved on already).
    QQmlEngine probeEngine;
    probeEngine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent probeType(&probeEngine);
    probeType.setData("import QtQuick\nimport Varcel\nConnections {\n    id: probe\n    target: Router\n"
                      "    function onPagesChanged() { probe.objectName = probe.objectName + \"+\" }\n}\n",
                      QUrl(QStringLiteral("probe.qml")));
    const std::unique_ptr<QObject> probe(probeType.create());
    if (!probe) {
        std::fprintf(stderr, "could not watch the route change: %s\n", qPrintable(probeType.errorString()));
        return std::nullopt;
    }
    QObject *rootNavigator = nullptr;
    QVariant loginEntry;
    QObject::connect(probe.get(), &QObject::objectNameChanged, &watching, [&] {
        const auto now = Clock::now();
        if (marks.signedIn && !marks.routed && rootNavigator && rootNavigator->property("currentItem") == loginEntry)
            marks.routed = now;
    });
    f.load();
    if (::testing::UnitTest::GetInstance()->Failed() || !f.view) {
        std::fprintf(stderr, "the root view did not load\n");
        return std::nullopt;
    }
    rootNavigator = f.view->rootObject()->findChild<QObject *>(QStringLiteral("rootNavigator"));
    if (!rootNavigator) {
        std::fprintf(stderr, "the root view has no root navigator\n");
        return std::nullopt;
    }
    const auto homeOnTop = [&] { return f.topPageName("shellNavigator") == QLatin1String("indexPage"); };
    // The navigators' handlers in the view have run: the pages are made by now.
    AppRouter &router = f.router();
    QObject::connect(&router, &AppRouter::pagesChanged, &watching, [&] {
        const auto now = Clock::now();
        if (marks.signedIn && !marks.pageCreated && homeOnTop())
            marks.pageCreated = now;
    });
    QObject::connect(&f.container.get<AuthStateProvider>(), &AuthStateProvider::changed, &watching, [&] {
        if (marks.click && !marks.signedIn && f.container.get<AuthStateProvider>().isLoggedIn())
            marks.signedIn = Clock::now();
    });
    ActiveProfile &active = f.container.get<ActiveProfile>();
    QObject::connect(&active, &ActiveProfile::changed, &watching, [&] { marks.profileActive = active.hasProfile(); });
    QQuickWindow *window = &*f.view;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, &watching, [&] {
        const auto now = Clock::now();
        if (marks.signedIn && !marks.pageCreated && homeOnTop())  // made later than the route change
            marks.pageCreated = now;
        if (marks.pageCreated)
            marks.framing = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, &watching, [&] {
        const auto now = Clock::now();
        if (marks.framing && !marks.shown) {
            marks.shown = now;
            marks.requestsAtShown = f.panel.requests().size();
        } else if (marks.shown && marks.profileActive && !marks.active &&
                   !itemsNamed(f.view->contentItem(), "connectionButton", true).isEmpty()) {
            marks.active = now;
        }
    }, Qt::DirectConnection);

    // The sign-in screen at rest: its bootstrap fetched, nothing moving.
    size_t seen = 0;
    auto lastRequest = Clock::now();
    const bool settled = waitUntil(
        [&] {
            if (f.panel.requests().size() != seen) {
                seen = f.panel.requests().size();
                lastRequest = Clock::now();
            }
            return f.topPageName("rootNavigator") == QLatin1String("loginPage") && f.one("loginButton") &&
                   span(lastRequest, Clock::now()) > 300;
        },
        kWaitMs);
    if (!settled || !f.pagesInPlace()) {
        std::fprintf(stderr, "the sign-in screen did not come to rest within %d s\n", kWaitMs / 1000);
        return std::nullopt;
    }
    f.one("emailField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoEmail));
    f.one("passwordField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoPassword));
    QQuickItem *button = f.one("loginButton");
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const size_t requestsAtClick = f.panel.requests().size();
    loginEntry = rootNavigator->property("currentItem");

    marks.click = Clock::now();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    if (!runUntil([&] { return marks.shown.has_value(); }, "the home screen")) {
        std::fprintf(stderr, "  at %s, root page %s, shell page %s, signed in: %s\n",
                     qPrintable(router.location()), qPrintable(f.topPageName("rootNavigator")),
                     qPrintable(f.topPageName("shellNavigator")), marks.signedIn ? "yes" : "no");
        return std::nullopt;
    }
    if (!marks.signedIn) {
        std::fprintf(stderr, "the home screen came without a sign-in\n");
        return std::nullopt;
    }
    if (!runUntil([&] { return marks.active.has_value(); }, "the connect button (the plan's profile active)"))
        return std::nullopt;

    Round r{};
    r.request = span(*marks.click, *marks.signedIn);
    r.home = span(*marks.signedIn, *marks.pageCreated);
    r.route = marks.routed ? span(*marks.signedIn, *marks.routed) : -1;
    r.pages = marks.routed ? span(*marks.routed, *marks.pageCreated) : -1;
    r.frame = span(*marks.pageCreated, *marks.shown);
    r.total = span(*marks.click, *marks.shown);
    r.active = span(*marks.shown, *marks.active);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QStringList before;
    if (!replayBare(manager, f.panel, 0, requestsAtClick, before))
        return std::nullopt;
    const auto bare = replayBare(manager, f.panel, requestsAtClick, marks.requestsAtShown, r.exchanges);
    if (!bare)
        return std::nullopt;
    r.bare = *bare;
    const auto page = bareHomePage();
    if (!page)
        return std::nullopt;
    r.barePage = *page;
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    // The frame marks are taken where the frame is drawn: on this thread.
    useOffscreenSoftwareWindows();
    QStandardPaths::setTestModeEnabled(true);  // nothing lands in the user's own folders
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    std::vector<Round> results;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        const auto r = signInOnce();
        if (!r) {
            std::fprintf(stderr, "round %d of %d failed\n", round + 1, rounds);
            return 1;
        }
        if (round >= 0)
            results.push_back(*r);
    }

    const auto med = [&](double Round::*field) {
        std::vector<double> values;
        for (const auto &r : results)
            values.push_back(r.*field);
        return median(values);
    };
    std::map<QString, int> sequences;
    for (const auto &r : results)
        ++sequences[r.exchanges.join(QStringLiteral(", "))];
    const double total = med(&Round::total), bare = med(&Round::bare), barePage = med(&Round::barePage);
    std::printf("from \"Log in\" to the home screen against the local panel on 127.0.0.1, offscreen (%s), median of %d rounds\n",
                qgetenv("QT_QUICK_BACKEND").constData(), rounds);
    std::printf("  %-48s %8.1f ms\n", "sign-in request, token kept (click to signed in)", med(&Round::request));
    std::printf("  %-48s %8.1f ms\n", "route change, shell and home pages made", med(&Round::home));
    if (std::all_of(results.begin(), results.end(), [](const Round &r) { return r.route >= 0; })) {
        std::printf("    %-46s %8.1f ms\n", "signed in to the router's change", med(&Round::route));
        std::printf("    %-46s %8.1f ms\n", "the pages made by the navigators", med(&Round::pages));
    }
    std::printf("  %-48s %8.1f ms\n", "home page to its first frame swapped", med(&Round::frame));
    std::printf("  %-48s %8.1f ms\n", "click to home screen shown", total);
    std::printf("  %-48s %8.1f ms\n", "bare requests, the same ones in sequence", bare);
    std::printf("  %-48s %8.1fx\n", "home screen / bare requests", total / bare);
    std::printf("  %-48s %8.1f ms\n", "a bare page of the same items to its first frame", barePage);
    std::printf("  %-48s %8.1fx\n", "home screen / (bare requests + bare page)", total / (bare + barePage));
    std::printf("  %-48s %8.1f ms\n", "then until the plan's profile is active (apart)", med(&Round::active));
    for (const auto &[exchanges, count] : sequences)
        std::printf("  requests before the home screen (%d of %d rounds): %s\n", count, rounds, qPrintable(exchanges));
    return 0;
}
