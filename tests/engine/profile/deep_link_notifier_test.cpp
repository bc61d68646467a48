#include "engine/profile/deep_link_notifier.h"
#include "support/async.h"
#include "support/log_capture.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;
using LinkParser::Link;

namespace {

// The system's URL-scheme handler as the holder sees it, driven by the test.
class StandInUrlSchemeHandler : public UrlSchemeHandler {
public:
    QString initialUrl;
    std::chrono::milliseconds initialDelay{0};
    bool refuseRegistration = false;
    bool failInitialUrl = false;
    QStringList registered;
    QList<UrlSchemeListener *> listeners;

    QCoro::Task<void> registerScheme(QString scheme) override {
        if (refuseRegistration)
            throw std::runtime_error("scheme registration refused");
        registered << scheme;
        co_return;
    }
    void addListener(UrlSchemeListener *listener) override { listeners << listener; }
    void removeListener(UrlSchemeListener *listener) override { listeners.removeAll(listener); }
    QCoro::Task<QString> getInitialUrl() override {
        if (initialDelay.count() > 0)
            co_await QCoro::sleepFor(initialDelay);
        if (failInitialUrl)
            throw std::runtime_error("no launching link to be had");
        co_return initialUrl;
    }
    void send(const QString &url) {
        for (UrlSchemeListener *listener : QList(listeners))
            listener->onUrlReceived(url);
    }
};

const QString kSecretLink = QStringLiteral(
    "sing-box://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3Dsecret&name=Work");
const Link kSecretLinkValue{QStringLiteral("Work"), QStringLiteral("https://example.com/sub?token=secret")};

class DeepLinkNotifierTest : public ::testing::Test {
protected:
    std::unique_ptr<DeepLinkNotifier> make() {
        auto holder = std::make_unique<DeepLinkNotifier>(platform, english);
        EXPECT_TRUE(waitUntil([&] { return !holder->state().isLoading(); }, 2000));
        return holder;
    }
    QStringList deepLinkLines() const { return logs.capture->messages("DeepLinkNotifier"); }

    const Translations english = Translations::build(AppLocale::en);
    StandInUrlSchemeHandler platform;
    ScopedLogCapture logs;
};

}  // namespace

TEST_F(DeepLinkNotifierTest, TheLaunchingLinkBecomesTheValueAndOnlyItsOriginIsLogged) {
    platform.initialUrl = kSecretLink;
    auto holder = std::make_unique<DeepLinkNotifier>(platform, english);
    EXPECT_EQ(runTask(holder->first()), kSecretLinkValue);
    EXPECT_TRUE(holder->state().hasData());
    EXPECT_EQ(platform.registered, (QStringList{"clash", "clashmeta", "sing-box", "varcel"}));
    EXPECT_EQ(platform.listeners, QList<UrlSchemeListener *>{holder.get()});
    EXPECT_TRUE(holder->hasLink());
    EXPECT_EQ(holder->name(), "Work");
    EXPECT_EQ(holder->url(), "https://example.com/sub?token=secret");
    EXPECT_EQ(deepLinkLines(), QStringList{"initial payload: [sing-box://import-remote-profile]"});
    EXPECT_EQ(logs->records.back().level, LogLevel::Debug);

    holder.reset();  // disposing of the holder stops listening
    EXPECT_TRUE(platform.listeners.isEmpty());
}

TEST_F(DeepLinkNotifierTest, NoOrAnUnsupportedLaunchingLinkIsNoValue) {
    for (const QString &launching : {QString(), QStringLiteral("https://example.com/sub"),
                                     QStringLiteral("clash://install-sub?url=https%3A%2F%2Fexample.com")}) {
        platform.initialUrl = launching;
        auto holder = make();
        EXPECT_TRUE(holder->state().hasData()) << launching.toStdString();
        EXPECT_EQ(holder->value(), std::nullopt) << launching.toStdString();
        EXPECT_FALSE(holder->hasLink());
        EXPECT_EQ(holder->url(), "");
    }
}

TEST_F(DeepLinkNotifierTest, AnInvalidIncomingLinkKeepsTheValueAndAValidOneReplacesIt) {
    platform.initialUrl = kSecretLink;
    auto holder = make();
    QSignalSpy changed(holder.get(), &DeepLinkNotifier::changed);

    platform.send("other://install-config?url=https%3A%2F%2Fexample.com%2Fother");
    platform.send("varcel://user:password@install-config");
    EXPECT_EQ(holder->value(), kSecretLinkValue);
    EXPECT_EQ(changed.count(), 0);

    platform.send("varcel://import/https://example.com/next?k=v#Next");
    EXPECT_EQ(holder->value(), (Link{"Next", "https://example.com/next?k=v"}));
    EXPECT_EQ(changed.count(), 1);
    platform.send("not a link at all");
    EXPECT_EQ(holder->value(), (Link{"Next", "https://example.com/next?k=v"}));

    EXPECT_EQ(deepLinkLines(), (QStringList{"initial payload: [sing-box://import-remote-profile]",
                                            "url received: [other://install-config]", "link was not valid",
                                            "url received: [varcel://install-config]", "link was not valid",
                                            "url received: [varcel://import]",
                                            "url received: [://]", "link was not valid"}));
    for (const QString &line : deepLinkLines())
        EXPECT_FALSE(line.contains("secret") || line.contains("password") || line.contains("example.com")) << line.toStdString();
}

TEST_F(DeepLinkNotifierTest, ALinkThatArrivesWhileTheLaunchingLinkIsReadWinsAsTheNewerOne) {
    platform.initialUrl = kSecretLink;
    platform.initialDelay = 100ms;
    DeepLinkNotifier holder(platform, english);
    ASSERT_EQ(platform.listeners.size(), 1);
    platform.send("clash://install-config?url=https%3A%2F%2Fexample.com%2Flater&name=Later");
    EXPECT_TRUE(holder.state().isLoading());
    EXPECT_EQ(runTask(holder.first()), (Link{"Later", "https://example.com/later"}));
}

TEST_F(DeepLinkNotifierTest, APlatformFailureIsTheValueAndStartUpCanGoOn) {
    platform.refuseRegistration = true;
    {
        DeepLinkNotifier holder(platform, english);
        EXPECT_TRUE(holder.state().hasError());
        EXPECT_ANY_THROW(runTask(holder.first()));
        EXPECT_TRUE(platform.listeners.isEmpty());  // it never got as far as listening
    }

    platform.refuseRegistration = false;
    platform.failInitialUrl = true;
    DeepLinkNotifier holder(platform, english);
    EXPECT_TRUE(holder.state().hasError());
    EXPECT_TRUE(holder.state().errorText().contains("no launching link to be had"));
    // It listens still: a valid link replaces the error.
    platform.send("varcel://install-sub?url=https%3A%2F%2Fexample.com%2Fs");
    EXPECT_TRUE(holder.state().hasData());
    EXPECT_EQ(holder.value(), (Link{"", "https://example.com/s"}));
}
