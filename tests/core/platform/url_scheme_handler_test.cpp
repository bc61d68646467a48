/*
 * Follows a deep link from the command line or another process to the listeners. launchingLinkOf
 * picks the link out of the arguments, linkMessage and linkOfMessage carry it between processes as
 * one line, and receive passes it on. Links that arrive while nobody listens wait in a bounded
 * queue, which the first listener added receives.
 */
#include "engine/profile/link_parser.h"
#include "core/platform/url_scheme_handler.h"
#include "support/async.h"

#include <gtest/gtest.h>

namespace {
class SchemeRecorder : public UrlSchemeListener {
public:
    void onUrlReceived(const QString &url) override { received << url; }
    QStringList received;
};
}  // namespace

TEST(LinuxUrlSchemeHandler, TheLaunchingLinkIsTheFirstArgumentOfADeepLinkScheme) {
    const QString link = "varcel://install-sub?url=https%3A%2F%2Fexample.com%2Fs";
    // The prefix comes on top of maxLinkLength letters, so this link is over the limit.
    const QString overlong = "clash://install-config?url=" + QString(LinkParser::maxLinkLength, QLatin1Char('a'));
    // Schemes match in any letter case and the link is returned as it was written. An argument
    // that does not qualify is skipped and the search goes on, so the last case still finds its
    // link.
    const struct {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{"VarcelVPN", link}, link},
        {{"VarcelVPN", "--verbose", "https://example.com/s", "Sing-Box://import-remote-profile?url=x", link},
         "Sing-Box://import-remote-profile?url=x"},
        {{link}, ""},  // the program's own name is no argument
        {{"VarcelVPN"}, ""},
        {{"VarcelVPN", "vmess://abc", "clash", ":clash://x"}, ""},
        {{"VarcelVPN", "clash://install-config?url=x\nshow", overlong, link}, link},  // no line breaks, no overlong links
    };
    const LinkLimits limits{LinkParser::schemes(), LinkParser::maxLinkLength};
    for (const auto &c : cases)
        EXPECT_EQ(LinuxUrlSchemeHandler::launchingLinkOf(c.arguments, limits), c.expected) << c.arguments.join(' ').toStdString();

    LinuxUrlSchemeHandler handler(link);
    EXPECT_EQ(runTask(handler.getInitialUrl()), link);
    runTask(handler.registerScheme("varcel"));  // awaited, nothing more
}

TEST(LinuxUrlSchemeHandler, HandsLinksOverAsOneMessageLine) {
    // The characters outside ASCII must survive the way into bytes and back.
    const QString link = QString::fromUtf8("varcel://import/https://example.com/s?a=1#東京");
    const QByteArray message = LinuxUrlSchemeHandler::linkMessage(link);
    EXPECT_FALSE(message.contains('\n'));
    EXPECT_EQ(LinuxUrlSchemeHandler::linkOfMessage(message), link);
    EXPECT_EQ(LinuxUrlSchemeHandler::linkOfMessage("show"), std::nullopt);
    // The word "link" with an address directly behind it is not a link message.
    EXPECT_EQ(LinuxUrlSchemeHandler::linkOfMessage("linkvarcel://x"), std::nullopt);
}

TEST(LinuxUrlSchemeHandler, LinksBeforeAnyListenerAreKeptForTheFirstThenEveryListenerIsTold) {
    LinuxUrlSchemeHandler handler(QString{});
    // Two more than fit: links 0 and 1 are dropped, so the kept ones run from 2 to kMaxPending +
    // 1.
    for (int i = 0; i < LinuxUrlSchemeHandler::kMaxPending + 2; ++i)
        handler.receive(QStringLiteral("varcel://link-%1").arg(i));
    SchemeRecorder first, second;
    handler.addListener(&first);
    ASSERT_EQ(first.received.size(), LinuxUrlSchemeHandler::kMaxPending);  // the newest are kept
    EXPECT_EQ(first.received.first(), "varcel://link-2");
    EXPECT_EQ(first.received.last(), QStringLiteral("varcel://link-%1").arg(LinuxUrlSchemeHandler::kMaxPending + 1));

    handler.addListener(&second);
    EXPECT_TRUE(second.received.isEmpty());  // handed to one listener only
    handler.receive("varcel://now");
    EXPECT_EQ(first.received.last(), "varcel://now");
    EXPECT_EQ(second.received, QStringList{"varcel://now"});

    // Removing one listener must not stop delivery to the other.
    handler.removeListener(&first);
    handler.receive("varcel://later");
    EXPECT_EQ(first.received.last(), "varcel://now");
    EXPECT_EQ(second.received.last(), "varcel://later");
}
