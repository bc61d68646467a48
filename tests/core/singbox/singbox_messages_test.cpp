/*
 * Checks how status events, traffic statistics and outbound groups are read from JSON. Each part
 * covers what the reader tolerates, such as additional members or unknown names, and what ends in
 * a FormatError. Statistics and groups are also written back, which shows the normalised form that
 * reading leaves behind.
 */
#include "core/utils/format_error.h"
#include "core/singbox/model/singbox_outbound_group.h"
#include "core/singbox/model/singbox_stats.h"
#include "core/singbox/model/singbox_status.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

// The status word must match exactly, so "stopped" is refused, while the alert name is matched
// without regard to case: "EMPTYCONFIGURATION" gives emptyConfiguration.
TEST(SingboxStatusTest, FromEvent) {
    struct Case {
        const char *event;
        const char *status;  // text form, or the error text
    };
    // Alert and message are read as a pair. With the message member absent, or the alert a number,
    // both come out null even if the other one was usable. An explicit null message keeps the
    // alert, and an unknown alert name loses only the alert.
    const Case cases[] = {
        {R"({"status":"Stopped","alert":"EMPTYCONFIGURATION","message":"no file"})",
         "SingboxStatus.stopped(alert: SingboxAlert.emptyConfiguration, message: no file)"},
        {R"({"status":"Stopped","alert":"startService","message":null})",
         "SingboxStatus.stopped(alert: SingboxAlert.startService, message: null)"},
        {R"({"status":"Stopped","alert":"EmptyConfiguration"})", "SingboxStatus.stopped(alert: null, message: null)"},
        {R"({"status":"Stopped","alert":"nothing-known","message":"m"})",
         "SingboxStatus.stopped(alert: null, message: m)"},
        {R"({"status":"Stopped","alert":1,"message":"m"})", "SingboxStatus.stopped(alert: null, message: null)"},
        {R"({"status":"Stopped"})", "SingboxStatus.stopped(alert: null, message: null)"},
        {R"({"status":"Starting"})", "SingboxStatus.starting()"},
        {R"({"status":"Started","extra":true})", "SingboxStatus.started()"},
        {R"({"status":"Stopping"})", "SingboxStatus.stopping()"},
        {R"({"status":"stopped"})", R"(unexpected status [{"status":"stopped"}])"},
        {R"({"state":"Started"})", R"(unexpected status [{"state":"Started"}])"},
        {R"("Started")", R"(unexpected status ["Started"])"},
        {R"(42)", "unexpected status [42]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event);
        // One expected text serves both outcomes. If an event that should be refused is accepted,
        // its text form is compared with the error text and fails, so the table needs no separate
        // flag.
        try {
            EXPECT_EQ(SingboxStatus::fromEvent(json::parse(c.event)).toString().toStdString(), c.status);
        } catch (const FormatError &e) {
            EXPECT_STREQ(e.what(), c.status);
        }
    }
}

TEST(SingboxStatsTest, ReadsSixNumbersAndWritesThemBack) {
    // -3.7 must become -3, so fractions are cut towards zero; rounding down would give -4.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so whole numbers must not pass
    // through one. The additional member is ignored and is not written back.
    const auto stats = SingboxStats::fromJson(json::parse(
        R"({"connections-in":1,"connections-out":2,"uplink":-3.7,"downlink":4,"uplink-total":9007199254740993,)"
        R"("downlink-total":6,"other":"x"})"));
    EXPECT_EQ(stats, (SingboxStats{1, 2, -3, 4, 9007199254740993LL, 6}));
    EXPECT_EQ(stats.toJson().dump(), R"({"connections-in":1,"connections-out":2,"uplink":-3,"downlink":4,)"
                                     R"("uplink-total":9007199254740993,"downlink-total":6})");
    // Missing members, a null, a number given as a string and a value that is not an object are
    // all refused; nothing is filled in with zero.
    for (const char *bad : {R"({"connections-in":1})", R"({"connections-in":null,"connections-out":2,"uplink":3,)"
                                                       R"("downlink":4,"uplink-total":5,"downlink-total":6})",
                            R"({"connections-in":"1","connections-out":2,"uplink":3,"downlink":4,"uplink-total":5,)"
                            R"("downlink-total":6})",
                            "[]"})
        EXPECT_THROW(SingboxStats::fromJson(json::parse(bad)), FormatError) << bad;
}

TEST(SingboxOutboundGroupTest, ReadsGroupsItemsAndTypes) {
    // The input mixes usable and odd entries: a fractional delay, an unknown type, a missing type,
    // a null type, and items that are missing or null.
    const auto groups = SingboxOutboundGroup::listFromJson(json::parse(R"([
        {"tag":"select","type":"Selector","selected":"a","items":[
            {"tag":"a","type":"VLESS","url-test-delay":12.7},
            {"tag":"b","type":"no-such-kind","url-test-delay":0},
            {"tag":"c","url-test-delay":65535}]},
        {"tag":"auto","type":"URLTest","selected":"a"},
        {"tag":"g","type":null,"selected":"","items":null}])"));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].type, ProxyType::selector);
    // The delay 12.7 is cut to 12, as the statistics do with their fractions.
    EXPECT_EQ(groups[0].items[0], (SingboxOutboundGroupItem{QStringLiteral("a"), ProxyType::vless, 12}));
    // An unknown type name does not fail the whole list; the item is kept with the type unknown,
    // and so is the next one, which has no type at all.
    EXPECT_EQ(groups[0].items[1].type, ProxyType::unknown);
    EXPECT_EQ(groups[0].items[2].type, ProxyType::unknown);
    EXPECT_EQ(groups[1].type, ProxyType::urltest);
    EXPECT_TRUE(groups[1].items.isEmpty());
    EXPECT_EQ(groups[2].type, ProxyType::unknown);
    EXPECT_TRUE(isGroup(groups[1].type));
    EXPECT_FALSE(isGroup(ProxyType::warp));
    EXPECT_EQ(proxyTypeLabel(ProxyType::shadowsocksr), QStringLiteral("ShadowsocksR"));
    // Writing normalises: "URLTest" was read without regard to case and leaves as "urltest", and
    // the items that were missing leave as an empty array.
    EXPECT_EQ(groups[1].toJson().dump(), R"({"tag":"auto","type":"urltest","selected":"a","items":[]})");
    EXPECT_EQ(groups[0].items[0].toString(),
              QStringLiteral("SingboxOutboundGroupItem(tag: a, type: ProxyType.vless, urlTestDelay: 12)"));

    // A type of the wrong JSON kind, here 5, is an error, unlike an unknown name or a null. The
    // same holds for a list element that is not an object and for a top level that is not an
    // array.
    for (const char *bad : {R"([{"tag":"x","selected":null}])", R"([{"tag":"x","selected":"a","type":5}])",
                            R"([{"tag":"x","selected":"a","items":[{"tag":"i"}]}])", R"([1])", R"({})"})
        EXPECT_THROW(SingboxOutboundGroup::listFromJson(json::parse(bad)), FormatError) << bad;
}
