/*
 * Drives the proxy holders, the member model and the proxies screen from group messages down to
 * single tiles. Some tests put a scripted repository into the container and push messages by hand,
 * which makes timing and refusals exact; others run through the development core with real
 * connections. Holders live as long as a lease on them is held, so each test keeps its leases
 * while it looks at state. Since updates arrive through the event loop, the tests wait for a
 * condition first and only then read values.
 */
#include "engine/connection/connection_fixture.h"
#include "core/router/app_routes.h"
#include "engine/proxy/proxy_member_model.h"
#include "engine/proxy/active_proxy_notifier.h"
#include "engine/proxy/proxies_overview_notifier.h"
#include "engine/proxy/proxies_sort_notifier.h"
#include "engine/proxy/proxy_holders.h"
#include "engine/proxy/proxy_repository.h"
#include "engine/stats/stats_notifier.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include "support/quick_items.h"
#include "support/shown_view.h"
#include "support/recording_haptics.h"
#include "peers.h"

#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {
using Groups = QList<ProxyGroupEntity>;
using GroupsResult = Result<Groups, ProxyFailure>;

// Group messages sent by the test; commands recorded and answered as told.
class ScriptedProxies : public ProxyRepository {
public:
    // Both watch methods hand out the member streams, so a message added to groups by the test
    // goes to whoever listens to watchProxies.
    EventStream<GroupsResult> watchProxies() override { return groups; }
    EventStream<GroupsResult> watchActiveProxies() override { return active; }
    // The tags are taken by value because a coroutine keeps its own copy of such parameters, which
    // stays valid across a suspension.
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) override {
        calls << "urlTest " + groupTag;
        co_return answer;
    }
    QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag, QString outboundTag) override {
        // Recorded before the delay, so a test can see that a call has started while it is still
        // running. The answer is read after the delay, when the call ends.
        calls << "select " + groupTag + " " + outboundTag;
        if (selectDelay > 0ms)
            co_await QCoro::sleepFor(selectDelay);
        co_return answer;
    }
    // Zero skips the sleep altogether; a positive value holds a selection open so that a second
    // one can be tried meanwhile.
    std::chrono::milliseconds selectDelay{0};
    EventStream<GroupsResult> groups, active;
    QStringList calls;
    Result<void, ProxyFailure> answer;
};

ProxyItemEntity member(const QString &tag, qint64 delay = 0, ProxyType type = ProxyType::shadowsocks) {
    return {tag, type, delay, std::nullopt};
}
// The first group mixes measured, unmeasured and group members in an order that neither sort
// produces: by delay it becomes G, C, A, B, D and by name G, A, B, C, D. The second group is there
// to show that later groups come through too.
Groups message(const QString &selected = "A") {
    return {{"select", ProxyType::selector, selected,
             {member("A", 300), member("B"), member("C", 120), member("G", 0, ProxyType::selector), member("D")}},
            {"other", ProxyType::urltest, "X", {member("X", 50)}}};
}
QStringList tags(const ProxyGroupEntity &group) {
    QStringList out;
    for (const auto &item : group.items)
        out << item.tag;
    return out;
}

// Being a member of the derived struct, overviewLease is released before the fixture base and its
// container are destroyed.
struct ProxyHoldersTest : ::testing::Test, ConnectionFixture {
    ProxyHoldersTest() {
        registerProxyHolders(container);
        registerStatsHolder(container);
    }
    // Takes the place of the repository registered in the constructor, so it is called before
    // anything leases a holder that needs one. The container owns the object; scripted only points
    // to it and stays null until the container first makes it.
    void useScripted() {
        container.provide<ProxyRepository>([this](AppContainer &) {
            auto made = std::make_unique<ScriptedProxies>();
            scripted = made.get();
            return made;
        });
    }
    // Leases on first use and keeps the lease, so later calls in a test reach the same holder with
    // its state intact.
    ProxiesOverviewNotifier &overview() {
        if (!overviewLease)
            overviewLease = container.lease<ProxiesOverviewNotifier>();
        return *overviewLease.as<ProxiesOverviewNotifier>();
    }
    ScriptedProxies *scripted = nullptr;
    HolderLease overviewLease;
};
}  // namespace

// Not connected: the "service not running" error. Connected: one publication per 100 ms,
// members sorted by delay; a selection shows at once; a refused one changes nothing.
TEST_F(ProxyHoldersTest, GroupsAreThrottledSortedAndSelected) {
    useScripted();
    addDirectProfile();
    // The error is awaited rather than read at once, as the holder may still be loading right
    // after the lease.
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasError(); }));
    EXPECT_EQ(overview().errorType(), "Service is Not Running");
    runTask(overview().changeProxy("select", "C"));  // nothing while not connected
    // The pointer may still be null here, since without a connection there may have been no need
    // to make the repository. Either way no command may have gone out.
    EXPECT_TRUE(scripted == nullptr || scripted->calls.isEmpty());

    ASSERT_TRUE(connectNow());
    // The messages below would have no receiver if they were sent before the holder subscribed.
    ASSERT_TRUE(waitUntil([&] { return scripted && scripted->groups.listenerCount() == 1; }));
    int changes = 0;
    QObject::connect(&overview(), &ProxiesOverviewNotifier::changed, [&] { ++changes; });
    // Three messages inside one 100 ms window: only the last, with "A" selected, may be published.
    scripted->groups.add(message("B"));
    scripted->groups.add(message("C"));
    scripted->groups.add(message("A"));
    // Half the window has passed, so the burst must still be held back.
    QTest::qWait(50);
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasData(); }));
    // Long enough for another window to end. The count staying at 1 shows that the two earlier
    // messages were dropped, not queued for later.
    QTest::qWait(150);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(overview().value().size(), 2);
    EXPECT_EQ(overview().value()[0].selected, "A");
    EXPECT_EQ(tags(overview().value()[0]), (QStringList{"G", "C", "A", "B", "D"}));

    // No new message is sent before the next check, so the selected tag can only come from the
    // holder's own update after the command succeeded.
    ASSERT_TRUE(runTask(overview().changeProxy("select", "C")));
    EXPECT_EQ(overview().value()[0].selected, "C");
    EXPECT_EQ(scripted->calls.last(), "select select C");
    // This answer stays in force for the calls that follow, so the url test below fails as well,
    // though it is still recorded.
    scripted->answer = failure(ProxyFailure::unexpected(QString("refused")));
    EXPECT_FALSE(runTask(overview().changeProxy("select", "D")));
    EXPECT_EQ(overview().value()[0].selected, "C");
    EXPECT_TRUE(logs->messages("ProxiesOverviewNotifier").contains("error selecting outbound"));
    EXPECT_FALSE(runTask(overview().urlTest("other")));
    EXPECT_EQ(scripted->calls.last(), "urlTest other");

    // Another order re-sorts the next message.
    ASSERT_TRUE(container.get<ProxiesSortNotifier>().update(ProxiesSort::name));
    scripted->groups.add(message());
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasData(); }));
    // G stays first although it sorts after D by name: groups lead in this order too.
    EXPECT_EQ(tags(overview().value()[0]), (QStringList{"G", "A", "B", "C", "D"}));
    // The choice is stored by its short name, the form that memberByName turns back into the enum.
    EXPECT_EQ(std::get<QString>(*container.get<PreferencesStore>().get("proxies_sort_mode")), "name");

    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasError(); }));
    EXPECT_EQ(overview().errorType(), "Service is Not Running");
}

// The grid's model: the same members update in place, other members reset it.
TEST(ProxyMemberModel, UpdatesRowsInPlaceOrResets) {
    ProxyMemberModel model;
    // Checks the model's signals and indexes against Qt's rules on each change and aborts on the
    // first breach, so a wrong begin or end call fails here even when the final rows look right.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<int> changedRows;
    int resets = 0;
    // Only the first row of each signal is noted. The expected list 0, 1, 2 therefore asks for one
    // signal per changed row; a single signal spanning all three would record just 0.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &) { changedRows << from.row(); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ProxyGroupEntity group{"select", ProxyType::selector, "A", {member("A", 300), member("B"), member("C")}};
    model.setGroup(group);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.data(model.index(0), ProxyMemberModel::SelectedRole).toBool());
    group.items[1].urlTestDelay = 90;
    group.selected = "C";
    model.setGroup(group);
    EXPECT_EQ(resets, 1);
    // The order in which the rows are reported doesn't matter, so it is taken out of the
    // comparison.
    std::sort(changedRows.begin(), changedRows.end());
    EXPECT_EQ(changedRows, (QList<int>{0, 1, 2}));  // A unselected, B's delay, C selected
    EXPECT_EQ(model.data(model.index(1), ProxyMemberModel::DelayRole).toLongLong(), 90);
    // A member that left is a removed row, a newcomer an inserted one, a new order a layout
    // change; another group, or tags given twice, reset it.
    QList<int> removed, inserted;
    int layouts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) { removed << first << last; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) { inserted << first << last; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    QSignalSpy counts(&model, &ProxyMemberModel::countChanged);
    // A persistent index is how a view holds on to a row. C starts at row 2, moves to 1 when B is
    // removed, and ends at 0 after the reordering.
    const QPersistentModelIndex c(model.index(2));
    // The steps run from A, B, C: removing B leaves A, C; appending E gives A, C, E; one layout
    // change then makes it C, E, A. Removing first and moving last is what yields the row numbers
    // checked below.
    group.items = {member("C", 120), member("E"), member("A", 300)};
    model.setGroup(group);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(removed, (QList<int>{1, 1}));   // B
    EXPECT_EQ(inserted, (QList<int>{2, 2}));  // E, at the end first
    EXPECT_EQ(layouts, 1);
    // The count is compared across the whole update: it drops to two and returns to three on the
    // way, and that must not be announced.
    EXPECT_EQ(counts.count(), 0);  // three members before and after
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row), ProxyMemberModel::TagRole).toString();
    EXPECT_EQ(shown, (QStringList{"C", "E", "A"}));
    EXPECT_EQ(c.row(), 0);  // followed to its new row
    EXPECT_EQ(model.data(model.index(2), ProxyMemberModel::DelayRole).toLongLong(), 300);

    group.items.removeLast();
    model.setGroup(group);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(counts.count(), 1);
    // Rows are matched by tag, so two rows called "A" can't be told apart and a reset is the only
    // clear answer.
    model.setGroup(ProxyGroupEntity{"other", ProxyType::selector, "A", {member("A"), member("A")}});
    EXPECT_EQ(resets, 2);
    // The group is the same as before, but the rows being replaced still hold the duplicate, so
    // this resets too. Duplicates on either side are enough.
    model.setGroup(ProxyGroupEntity{"other", ProxyType::selector, "A", {member("B"), member("A")}});
    EXPECT_EQ(resets, 3);
    model.setGroup(std::nullopt);
    EXPECT_EQ(model.rowCount(), 0);
}

// With the grid attached: a new order of the same members keeps every tile (none is made
// again), each showing its row's member; a member that left takes only its own tile along.
TEST(ProxyMemberModel, ANewOrderKeepsTheGridsTiles) {
    // Declared before the view, so the view with its grid is destroyed first and never outlives
    // the model it shows.
    ProxyMemberModel model;
    // The made counter goes up once for each completed delegate, so a rise after the reordering
    // would reveal a tile built anew. The text joins tag and delay, which lets one string check
    // both roles.
    ShownView shown(R"(
        import QtQuick
        Item {
            id: host
            property QtObject members
            property int made: 0
            GridView {
                objectName: "grid"
                anchors.fill: parent
                cellWidth: 200; cellHeight: 20
                model: host.members
                delegate: Text {
                    required property string tag
                    required property var delay
                    objectName: "tile"
                    text: tag + " " + delay
                    Component.onCompleted: host.made++
                }
            }
        })");
    ASSERT_TRUE(shown.root);
    QList<ProxyItemEntity> items;
    for (int i = 0; i < 40; ++i)
        items << member(QStringLiteral("M%1").arg(i), 10 * i);
    model.setGroup(ProxyGroupEntity{"select", ProxyType::urltest, "M0", items});
    shown.root->setProperty("members", QVariant::fromValue<QObject *>(&model));
    auto *grid = qobject_cast<QQuickItem *>(shown.find("grid"));
    ASSERT_TRUE(grid);
    // Looks tiles up by row through the grid itself; rows out of sight have no tile and return
    // null, so they are skipped. QPointer turns null once its tile is destroyed, which is how
    // survival is checked later.
    const auto tiles = [&] {
        QMap<QString, QPointer<QQuickItem>> byText;
        for (int row = 0; row < model.rowCount(); ++row) {
            QQuickItem *tile = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
            if (tile)
                byText.insert(tile->property("text").toString(), tile);
        }
        return byText;
    };
    // Settled: the grid made all the tiles it shows.
    int made = -1;
    // Two counts taken 100 ms apart must agree and be above zero. Otherwise tiles still being
    // created would look like ones rebuilt by the reordering.
    ASSERT_TRUE(waitUntil([&] {
        const int before = shown.root->property("made").toInt();
        QTest::qWait(100);
        made = shown.root->property("made").toInt();
        return made > 0 && made == before;
    }));
    QList<QPointer<QQuickItem>> before;
    for (const auto &tile : tiles())
        before << tile;

    // Sorted by delay the other way round, with new delays.
    std::reverse(items.begin(), items.end());
    // After the reversal row 0 holds M39 with delay 1000 and row 39 holds M0 with 1039, so each
    // row's expected text follows from its position.
    for (int i = 0; i < items.size(); ++i)
        items[i].urlTestDelay = 1000 + i;
    model.setGroup(ProxyGroupEntity{"select", ProxyType::urltest, "M0", items});
    // Gives the grid time to lay out again; checking at once could pass before any rebuilding had
    // begun.
    QTest::qWait(50);
    EXPECT_EQ(shown.root->property("made").toInt(), made);
    for (const auto &tile : before)
        EXPECT_TRUE(tile);  // none destroyed
    for (int row = 0; row < model.rowCount(); ++row) {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        // Kept tiles must also carry fresh data: one that moved but kept its old text would fail
        // here, for instance "M39 390" where "M39 1000" is due.
        if (tile)
            EXPECT_EQ(tile->property("text").toString(), QStringLiteral("%1 %2").arg(items[row].tag).arg(1000 + row));
    }

    // The first row's member leaves: its tile alone goes.
    QQuickItem *first = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
    // Taken before the update, because afterwards index 0 belongs to the next member's tile.
    const QPointer<QQuickItem> leaving(first);
    ASSERT_TRUE(leaving);
    items.removeFirst();
    model.setGroup(ProxyGroupEntity{"select", ProxyType::urltest, "M0", items});
    // Views may delete a tile later than the row's removal, so its end is awaited.
    EXPECT_TRUE(waitUntil([&] { return !leaving; }));
    int kept = 0;
    for (const auto &tile : before)
        kept += bool(tile);
    // Exactly one of the earlier tiles is gone. A reset would have taken them all.
    EXPECT_EQ(kept, before.size() - 1);
}

// Through the development core: the groups of a selector profile, the member in use, a
// selection the core follows, and live statistics (zeros, with no client, while disconnected).
TEST_F(ProxyHoldersTest, FollowsTheCoresGroupsActiveMemberAndStatistics) {
    auto stats = container.lease<StatsNotifier>();
    auto *statsHolder = stats.as<StatsNotifier>();
    addActive(R"({"outbounds":[{"type":"direct","tag":"first"},{"type":"direct","tag":"second"}]})", "Groups");
    ASSERT_TRUE(waitUntil([&] { return statsHolder->state().hasData(); }));
    // While disconnected the statistics are data, all zeros, not an error, and the call count
    // below shows that they don't come from a core client.
    EXPECT_EQ(statsHolder->value(), StatsEntity::empty());
    EXPECT_EQ(calls("startCommandClient"), 0);

    ASSERT_TRUE(connectNow());
    auto active = container.lease<ActiveProxyNotifier>();
    auto *activeHolder = active.as<ActiveProxyNotifier>();
    // Data alone isn't enough: an empty list is data too, and the next line reads its first group.
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasData() && !overview().value().isEmpty(); }));
    EXPECT_EQ(overview().value()[0].tag, "select");
    ASSERT_TRUE(waitUntil([&] { return activeHolder->state().hasData(); }));
    EXPECT_FALSE(activeHolder->name().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return statsHolder->state().hasData() && calls("startCommandClient") >= 1; }));

    ASSERT_TRUE(runTask(overview().changeProxy("select", "second")));
    // The last traced call is the one just made, and its second argument is the member. The holder
    // shows a selection by itself after success, so this trace is what proves that the core was
    // told.
    EXPECT_EQ(core.trace("selectOutbound").back()["args"][1], "second");
    ASSERT_TRUE(waitUntil([&] { return overview().state().hasData() && overview().value()[0].selected == "second"; }, 5000));

    connection().toggle();
    ASSERT_TRUE(waitFor(ConnectionStatus::Kind::disconnected));
    // The two holders end differently: without a connection the active member is an error, while
    // the statistics go back to zeros.
    ASSERT_TRUE(waitUntil([&] { return activeHolder->state().hasError() && statsHolder->value() == StatsEntity::empty(); }));
}

// Client starts the core refuses: each holder's state is the error with the core's text (the
// statistics show no zeros for it), and the group list logs nothing of its own.
TEST_F(ProxyHoldersTest, RefusedClientStartsAreTheErrorWithTheCoresText) {
    // Set before connecting, so the first client starts already meet the refusals. Each command
    // number gets its own text, and the checks below use these texts to show that no holder picks
    // up an error meant for another.
    core.script({{{"call", "startCommandClient"}, {"command", 1}, {"answer", "no statistics today"}},
                 {{"call", "startCommandClient"}, {"command", 5}, {"answer", "no groups today"}},
                 {{"call", "startCommandClient"}, {"command", 13}, {"answer", "no active group today"}}});
    addDirectProfile();
    ASSERT_TRUE(connectNow());
    auto stats = container.lease<StatsNotifier>();
    auto active = container.lease<ActiveProxyNotifier>();
    auto *statsHolder = stats.as<StatsNotifier>();
    auto *activeHolder = active.as<ActiveProxyNotifier>();
    // All three must hold at the same moment, so a holder that shows its error only briefly before
    // the others fail would not pass.
    ASSERT_TRUE(waitUntil([&] {
        return statsHolder->state().hasError() && activeHolder->state().hasError() && overview().state().hasError();
    })) << statsHolder->state().toString().toStdString();
    EXPECT_EQ(statsHolder->state().errorText(), "no statistics today");
    EXPECT_EQ(activeHolder->state().errorText(), "no active group today");
    EXPECT_EQ(overview().state().errorText(), "no groups today");
    EXPECT_EQ(overview().state().errorMessage(), "no groups today");
    // Covers several 100 ms publishing windows, in which a late message or a fallback to zeros
    // would show up.
    QTest::qWait(300);  // nothing turns them back into data
    EXPECT_TRUE(statsHolder->state().hasError());
    EXPECT_TRUE(overview().state().hasError());
    EXPECT_FALSE(logs->messages("ProxiesOverviewNotifier").contains("error receiving proxies"));
}

// The development core measures through a SOCKS server the test controls (which answers every
// destination itself) and through a closed port; the results reach the list. After a
// reconnect the list comes back to the same holder, with nobody leasing it again.
TEST(ProxyLatency, CoreResultsReachTheListAndItReturnsAfterAReconnect) {
    peers::HttpServer answerer;
    // Each destination asked for through this proxy ends at the local answerer, so the measurement
    // needs no network outside the machine.
    peers::Socks5Server socks("", "", 0, answerer.port());
    // Comes after the two servers and is therefore destroyed before them, so they are still up
    // while the connection is taken down.
    ConnectionFixture f;
    registerProxyHolders(f.container);
    const int closed = freeLocalPort();
    f.addActive(QStringLiteral("socks5://127.0.0.1:%1#Good\nsocks5://127.0.0.1:%2#Closed\n").arg(socks.port()).arg(closed), "Latency");
    ASSERT_TRUE(f.connectNow());
    auto lease = f.container.lease<ProxiesOverviewNotifier>();
    auto &overview = *lease.as<ProxiesOverviewNotifier>();
    // Returns -1 when there is no data or no such member, which keeps "not in the list" apart from
    // 0, "not measured yet".
    auto delayOf = [&](const QString &tag) -> qint64 {
        if (!overview.state().hasData() || overview.value().isEmpty())
            return -1;
        for (const auto &item : overview.value()[0].items)
            if (item.tag == tag)
                return item.urlTestDelay;
        return -1;
    };
    // Both members must be present and unmeasured first, so that the positive values awaited later
    // can only come from the test started below.
    ASSERT_TRUE(waitUntil([&] { return delayOf("Good") == 0 && delayOf("Closed") == 0; }, 5000));
    // Copied, because the holder's value is replaced whenever a new message is published.
    const QString group = overview.value()[0].tag;
    ASSERT_TRUE(runTask(overview.urlTest(group)));
    ASSERT_TRUE(waitUntil([&] { return delayOf("Good") > 0 && delayOf("Closed") > 0; }, 10000));
    // 65535 is the delay of a failed test: the closed port must end there, and the working server
    // must stay below it.
    EXPECT_LT(delayOf("Good"), 65535);
    EXPECT_EQ(delayOf("Closed"), 65535);
    // Shows that the good result really went through the SOCKS server.
    EXPECT_GE(socks.connects.load(), 1);
    const int rows = overview.members()->rowCount();
    EXPECT_GE(rows, 2);

    f.connection().toggle();
    ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
    // The error in between proves that the old list was dropped, so the rows seen after the
    // reconnect are new and not left over.
    ASSERT_TRUE(waitUntil([&] { return overview.state().hasError(); }));
    ASSERT_TRUE(f.connectNow());
    EXPECT_TRUE(waitUntil([&] { return overview.state().hasData() && overview.members()->rowCount() == rows; }, 5000));
}

// The proxies screen offscreen: the first group's members in columns of 268, latencies in
// their colours, a tap selects, the button tests the first group, each with a light haptic
// tap; not connected, the error.
TEST_F(ProxyHoldersTest, TheProxiesScreenShowsSelectsAndTests) {
    registerQmlModules();
    QList<HapticFeedback::Impact> haptics;
    container.provide<HapticFeedback>([&](AppContainer &) { return std::make_unique<RecordingHaptics>(&haptics); });
    useScripted();
    // The page finds its holders through the root container, so this comes before the view loads.
    // The inner block destroys the view before the root is cleared again at the end.
    AppContainer::setRoot(&container);
    addDirectProfile();
    {
        QQuickView view;
        // Makes the page follow the window size, which the column checks further down depend on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(Routes::viewUrl(u"engine/proxy/ProxiesOverviewPage.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(600, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        // Searches afresh on each call, as items such as the grid appear only once there is data;
        // null means not there yet.
        auto find = [&](const char *name) { return root->findChild<QQuickItem *>(name); };
        ASSERT_TRUE(waitUntil([&] { return find("errorText") && find("errorText")->isVisible(); }));
        EXPECT_EQ(find("errorText")->property("text").toString(), "Service is Not Running");
        EXPECT_FALSE(find("testDelayButton")->isVisible());

        ASSERT_TRUE(connectNow());
        ASSERT_TRUE(waitUntil([&] { return scripted && scripted->groups.listenerCount() == 1; }));
        haptics.clear();  // the connection's own
        Groups groups = message();
        // The delays probe the colour limits: 799 and 800 lie on either side of one, and 1500 has
        // a third colour. 65535 is a failed test, drawn as a cross, and the last member is
        // unmeasured, so its delay stays hidden.
        groups[0].items = {member("fast", 799), member("slow", 800), member("red", 1500), member("lost", 65535), member("new")};
        scripted->groups.add(groups);
        ASSERT_TRUE(waitUntil([&] { return find("proxyGrid") != nullptr; }));
        auto *grid = find("proxyGrid");
        EXPECT_EQ(grid->property("columns").toInt(), 2);
        ASSERT_TRUE(waitUntil([&] { return itemsNamed(grid, "proxyTile").size() == 5; }));
        QMap<QString, QPair<QString, QString>> shown;  // name -> (delay text, colour)
        QQuickItem *lostTile = nullptr;
        for (QQuickItem *tile : itemsNamed(grid, "proxyTile")) {
            auto *name = tile->findChild<QQuickItem *>("proxyName");
            auto *delay = tile->findChild<QQuickItem *>("proxyDelay");
            // A hidden delay is stored as an empty text, so a leftover value that isn't visible
            // can't be mistaken for a shown one.
            shown[name->property("text").toString()] = {delay->isVisible() ? delay->property("text").toString() : "",
                                                        delay->property("color").value<QColor>().name().toUpper()};
            if (name->property("text").toString() == "lost")
                lostTile = tile;
        }
        EXPECT_EQ(shown["fast"], qMakePair(QString("799"), QString("#4CAF50")));
        EXPECT_EQ(shown["slow"], qMakePair(QString("800"), QString("#FF6E40")));
        EXPECT_EQ(shown["red"], qMakePair(QString("1500"), QString("#F44336")));
        EXPECT_EQ(shown["lost"].first, "\u00D7");
        EXPECT_EQ(shown["new"].first, "");
        // 4 between the selection bar and the texts.
        {
            auto *bar = lostTile->findChild<QQuickItem *>("selectionBar");
            auto *name = lostTile->findChild<QQuickItem *>("proxyName");
            ASSERT_TRUE(bar && name);
            // Both edges are mapped into the tile's own coordinates, since the bar and the name
            // may have different parents; the difference runs from the bar's right edge to the
            // name's left edge.
            EXPECT_EQ(name->mapToItem(lostTile, QPointF(0, 0)).x() - bar->mapToItem(lostTile, QPointF(bar->width(), 0)).x(), 4);
        }
        EXPECT_TRUE(haptics.isEmpty());  // nothing chosen or tested yet

        ASSERT_TRUE(lostTile);
        // A long press shows the whole name in a dialog, made only then; it selects nothing.
        EXPECT_EQ(lostTile->findChild<QObject *>("proxyNameDialog"), nullptr);
        // Pressed without release: the button stays down until the dialog exists, and the release
        // that follows must not count as a tap.
        QTest::mousePress(&view, Qt::LeftButton, {}, lostTile->mapToScene(QPointF(20, 20)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return lostTile->findChild<QObject *>("proxyNameDialog") != nullptr; }));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, lostTile->mapToScene(QPointF(20, 20)).toPoint());
        {
            QObject *dialog = lostTile->findChild<QObject *>("proxyNameDialog");
            EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
            auto *fullName = dialog->findChild<QQuickItem *>("proxyFullName");
            ASSERT_TRUE(fullName);
            EXPECT_EQ(fullName->property("text").toString(), "lost");
            QMetaObject::invokeMethod(dialog, "close");
            // Waits for visible and not for opened, because a popup stays visible through its
            // closing transition and could still take the clicks meant for the tile.
            EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
        }
        EXPECT_TRUE(scripted->calls.filter("select select").isEmpty());
        EXPECT_TRUE(haptics.isEmpty());
        // Keeps the first selection running for 300 ms, well past the second click.
        scripted->selectDelay = 300ms;  // a second click while the first runs is ignored
        QTest::mouseClick(&view, Qt::LeftButton, {}, lostTile->mapToScene(QPointF(20, 20)).toPoint());
        QTest::mouseClick(&view, Qt::LeftButton, {}, lostTile->mapToScene(QPointF(20, 20)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return scripted->calls.contains("select select lost"); }));
        // Longer than the 300 ms delay, so a second selection that had been queued instead of
        // ignored would be recorded by now.
        QTest::qWait(400);
        EXPECT_EQ(scripted->calls.count("select select lost"), 1);
        scripted->selectDelay = 0ms;
        auto *test = find("testDelayButton");
        ASSERT_TRUE(test->isVisible());
        QTest::mouseClick(&view, Qt::LeftButton, {}, test->mapToScene(QPointF(28, 28)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return scripted->calls.contains("urlTest select"); }));
        // A light tap for the selection and one for the test; none for the ignored click.
        EXPECT_EQ(haptics, (QList<HapticFeedback::Impact>{HapticFeedback::Impact::Light, HapticFeedback::Impact::Light}));

        // A column needs 268: 267 is just short of one but still gives 1, 600 holds two with room
        // left over, and 804 is exactly three times 268, so the limit itself counts as enough.
        for (auto [width, columns] : {std::pair{267, 1}, std::pair{600, 2}, std::pair{804, 3}}) {
            view.resize(width, 500);
            EXPECT_TRUE(waitUntil([&] { return grid->property("columns").toInt() == columns; })) << width;
        }
        // A large group: the grid builds only what it shows.
        Groups large = message();
        large[0].items.clear();
        // Every third member is unmeasured and the rest get distinct delays, such as 104 for
        // n0004, so the large list goes through both parts of the delay sort.
        for (int i = 0; i < 2000; ++i)
            large[0].items << member(QStringLiteral("n%1").arg(i, 4, 10, QChar('0')), i % 3 ? 100 + i : 0);
        scripted->groups.add(large);
        ASSERT_TRUE(waitUntil([&] { return overview().members()->rowCount() == 2000; }));
        // Far below the 2000 rows, with room for tiles kept just outside the visible area; a grid
        // that built a tile for each row would fail.
        EXPECT_LT(itemsNamed(find("proxyGrid"), "proxyTile").size(), 200);
    }
    AppContainer::setRoot(nullptr);
}
