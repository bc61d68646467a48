/*
 * Checks how outbound group messages become proxy entities, how members are named and sorted, and
 * how failures read in two languages. Most tests are plain calls on values, comparing results by
 * tag through the tags helper, so they need neither a core nor an event loop. The last one stacks
 * a repository on the FFI service and the development core, then reads the core's trace and the
 * log to see what a command turned into on its way down. No state passes from one test to another.
 */
#include "core/failure/error_presenter.h"
#include "core/localization/app_locale.h"
#include "engine/proxy/proxy_entity.h"
#include "engine/proxy/proxy_repository.h"
#include "engine/stats/stats_entity.h"
#include "core/singbox/ffi/ffi_singbox_service.h"
#include "support/async.h"
#include "support/dev_core.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {
// The defaults keep test data short: a delay of 0 stands for a member with no measurement, and a
// type that is not a group keeps it out of the groups-first rule.
SingboxOutboundGroupItem item(const QString &tag, ProxyType type = ProxyType::shadowsocks, qint64 delay = 0) {
    return {tag, type, delay};
}
QStringList tags(const QList<ProxyItemEntity> &items) {
    QStringList out;
    for (const auto &i : items)
        out << i.tag;
    return out;
}
}  // namespace

// The name is what stands before the first marker, without trailing blanks, and the cut also holds
// when a line break follows the marker. Only the hide marker makes a member invisible: "JP 02"
// with a priority marker stays visible, and so does a tag whose name comes out empty.
TEST(ProxyItemEntity, NamesCutAtTheMarkerAndHiddenMembers) {
    const struct {
        QString tag, name;
        bool visible;
    } cases[] = {
        {"HK 01 \u00A7hide\u00A7", "HK 01", false},
        {"JP 02 \u00A7priority\u00A7 extra", "JP 02", true},
        {"\u00A7only markers", "", true},
        {"US 03  ", "US 03", true},
        {"line\u00A7\nnext", "line", true},
        {"plain", "plain", true},
    };
    for (const auto &c : cases) {
        const ProxyItemEntity e{c.tag, ProxyType::vmess, 0, std::nullopt};
        EXPECT_EQ(e.name(), c.name) << c.tag.toStdString();
        EXPECT_EQ(e.isVisible(), c.visible) << c.tag.toStdString();
    }
    // The selected member's name is cut like the item's own name, while toString keeps the raw
    // tag, marker included.
    const ProxyItemEntity nested{"auto", ProxyType::urltest, 0, QString("JP 02 \u00A7x")};
    EXPECT_EQ(nested.selectedName(), "JP 02");
    EXPECT_EQ(nested.toString(), "ProxyItemEntity(tag: auto, type: ProxyType.urltest, urlTestDelay: 0, selectedTag: JP 02 \u00A7x)");
}

// A group message as the model: nested groups know what they selected; hidden members go only
// from the plain list; empty groups stay.
TEST(ProxyRepository, TurnsGroupMessagesIntoTheModel) {
    const QList<SingboxOutboundGroup> message{
        {"select", ProxyType::selector, "auto", {item("auto", ProxyType::urltest), item("HK 01 \u00A7hide\u00A7"), item("US")}},
        {"auto", ProxyType::urltest, "JP 02", {item("JP 02", ProxyType::vmess, 120)}},
        {"empty", ProxyType::selector, "", {}},
    };
    // With true, hidden members are dropped. A member's selectedTag is found by looking for a
    // group with the member's tag in the same message: "auto" is also the second group, whose
    // selection is "JP 02", while "US" names no group and gets nullopt.
    const auto plain = ProxyRepositoryImpl::toEntities(message, true);
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(tags(plain[0].items), (QStringList{"auto", "US"}));
    EXPECT_EQ(plain[0].items[0].selectedTag, "JP 02");
    EXPECT_EQ(plain[0].items[1].selectedTag, std::nullopt);
    EXPECT_EQ(plain[1].items[0].urlTestDelay, 120);
    EXPECT_TRUE(plain[2].items.isEmpty());
    const auto active = ProxyRepositoryImpl::toEntities(message, false);
    EXPECT_EQ(tags(active[0].items), (QStringList{"auto", "HK 01 \u00A7hide\u00A7", "US"}));
    EXPECT_TRUE(ProxyRepositoryImpl::toEntities({}, true).isEmpty());
}

TEST(ProxiesSort, OrdersMembersByNameOrDelayWithGroupsFirst) {
    auto member = [](const QString &tag, qint64 delay = 0, ProxyType type = ProxyType::vmess) {
        return ProxyItemEntity{tag, type, delay, std::nullopt};
    };
    const QList<ProxyItemEntity> byDelay{member("A", 300), member("B"), member("C", 120), member("G", 0, ProxyType::selector), member("D")};
    // G leads because it is a group, then 120 before 300. B and D have delay 0, which counts as
    // unmeasured and goes last instead of first, and they keep their incoming order, so the sort
    // must be stable.
    EXPECT_EQ(tags(sortedMembers(byDelay, ProxiesSort::delay)), (QStringList{"G", "C", "A", "B", "D"}));
    // Unsorted means untouched: even the group G stays in fourth place.
    EXPECT_EQ(tags(sortedMembers(byDelay, ProxiesSort::unsorted)), (QStringList{"A", "B", "C", "G", "D"}));
    const QList<ProxyItemEntity> byName{member("b"), member("a"), member("Z"), member("urltest-x", 0, ProxyType::urltest), member("ab")};
    // Names compare by character code, so the capital "Z" comes before "a".
    EXPECT_EQ(tags(sortedMembers(byName, ProxiesSort::name)), (QStringList{"urltest-x", "Z", "a", "ab", "b"}));

    // The second argument only tells which enum to search; an unknown name gives nullopt, not a
    // default.
    EXPECT_EQ(memberByName("name", ProxiesSort{}), ProxiesSort::name);
    EXPECT_EQ(memberByName("bogus", ProxiesSort{}), std::nullopt);
    EXPECT_EQ(textForm(ProxiesSort::delay), "ProxiesSort.delay");
    EXPECT_EQ(present(ProxiesSort::name, Translations::build(AppLocale::en)), "Alphabetically");
    EXPECT_EQ(present(ProxiesSort::delay, Translations::build(AppLocale::zhCn)), "按延迟顺序");
}

TEST(ProxyFailure, PresentsAndWritesEachCase) {
    const Translations en = Translations::build(AppLocale::en), zh = Translations::build(AppLocale::zhCn);
    EXPECT_EQ(ProxyFailure::serviceNotRunning().present(en).type, "Service is Not Running");
    EXPECT_EQ(ProxyFailure::serviceNotRunning().present(zh).type, "服务未运行");
    EXPECT_EQ(ProxyFailure::serviceNotRunning().toString(), "ProxyFailure.serviceNotRunning()");
    // The unexpected case shows the core's text it wraps.
    const auto presented = ErrorPresenter(en).presentError(ErrorObject(ProxyFailure::unexpected(QString("the core is not running"))));
    EXPECT_EQ(presented.type, "Unexpected Error");
    EXPECT_EQ(presented.message, "the core is not running");
    EXPECT_EQ(StatsEntity({1, 2, 3, 4}).toString(), "StatsEntity(uplink: 1, downlink: 2, uplinkTotal: 3, downlinkTotal: 4)");
    EXPECT_EQ(StatsFailure::unexpected(QString("x")).present(en).type, "Unexpected Error");
}

// Commands go to the core; a group other than "auto" or "select" is tested as "select"; the
// core's refusal comes back as the unexpected case with its text.
TEST(ProxyRepository, CommandsReachTheCoreAndItsRefusalsComeBack) {
    // Declared first, so the capture is in place before the service and repository exist and is
    // destroyed after them.
    ScopedLogCapture logs;
    DevCoreEnvironment core;
    FFISingboxService service;
    ProxyRepositoryImpl repository(service);
    // Nothing has been started here, so the core refuses the test, but the call still reaches it
    // and is traced.
    const auto tested = runTask(repository.urlTest("proxy"));
    ASSERT_FALSE(tested);
    EXPECT_EQ(tested.error().toString(), "ProxyFailure.unexpected(error: the core is not running, stackTrace: null)");
    EXPECT_TRUE(logs->messages("ProxyRepositoryImpl").contains("only proxy group can do url test"));
    const auto urlTests = core.trace("urlTest");
    // The size is asserted before the entry is read, and it also shows that the replaced tag led
    // to one core call, not one for each name.
    ASSERT_EQ(urlTests.size(), 1u);
    EXPECT_EQ(urlTests[0]["args"][0], "select");
    EXPECT_FALSE(runTask(repository.selectProxy("select", "JP 02")));
    ASSERT_EQ(core.trace("selectOutbound").size(), 1u);
}
