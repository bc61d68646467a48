/*
 * Checks how options are kept: ordinary ones in a preferences file, credentials in a secure store.
 * The fixture gives each test a temporary file, an in-memory secure store that can be slowed or
 * made to fail, and a log capture. Building a new ConfigOptions over the same stores plays the
 * part of a restart, so what it shows comes from storage and not from another holder's memory. Two
 * tables reach the options through member pointers, one writing samples and one planting stored
 * values. The remaining tests cover refused writes, credential loading, the container's single
 * instance and the tile that edits a port.
 */
#include "engine/config_option/config_options.h"

#include "core/container/app_container.h"
#include "core/utils/validators.h"
#include "core/platform/secure_store.h"
#include "providers.h"
#include "support/async.h"
#include "support/log_capture.h"
#include "support/shown_view.h"

#include <QCoroTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Google Test calls this when a comparison of ranges fails, so that the report shows their text.
void PrintTo(const OptionalRange &range, std::ostream *os) { *os << range.toString().toStdString(); }
// The constraint keeps this operator away from types without a text table, whose streaming stays
// as it was.
template <TabledEnum E>
std::ostream &operator<<(std::ostream &os, E value) {
    return os << textForm(value).toStdString();
}

namespace {

// The in-memory secure store, with a slow read or a failing keychain when a test asks.
class ScriptedSecureStore : public InMemorySecureStore {
public:
    // The key is taken by value because it is still needed after the sleep. The error is looked at
    // after the delay, so one set while a read is waiting still makes that read fail.
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override {
        if (readDelay > 0ms)
            co_await QCoro::sleepFor(readDelay);
        if (!error.isEmpty())
            co_return failure(error);
        co_return co_await InMemorySecureStore::read(key);
    }
    // Writes have no delay, so a write can finish while a slow read is still waiting.
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override {
        if (!error.isEmpty())
            co_return failure(error);
        co_return co_await InMemorySecureStore::write(key, value);
    }
    // A failing removal returns before the base class is reached, so the stored value stays.
    QCoro::Task<Result<void, QString>> remove(QString key) override {
        if (!error.isEmpty())
            co_return failure(error);
        co_return co_await InMemorySecureStore::remove(key);
    }
    // Empty means the store works. Any other text is what read, write and remove fail with.
    QString error;
    std::chrono::milliseconds readDelay{0};
};

// Members are destroyed in reverse order, so the store is closed before the temporary directory
// that holds its file is removed.
class ConfigOptionsTest : public ::testing::Test {
public:
    void SetUp() override { store = PreferencesStore::open(path()); }
    QString path() const { return dir.filePath("prefs.json"); }
    // Options built by separate calls share the store and the secrets but not their holders.
    std::unique_ptr<ConfigOptions> options() { return std::make_unique<ConfigOptions>(store.get(), secrets); }
    // Returns the messages captured so far at warning level, in the order they were logged. Tests
    // that count them clear the records first.
    QStringList warnings() const {
        QStringList out;
        for (const auto &r : logs.capture->records)
            if (r.level == LogLevel::Warning)
                out << r.message;
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
    ScriptedSecureStore secrets;
    ScopedLogCapture logs;
};

// Both types are deduced from the member passed in, so a table row only has to name the option.
template <class T, class P>
using Member = PreferencesNotifier<T, P> ConfigOptions::*;

// One option of the table: its key and default, and a non-default value with its stored form.
struct OptionRow {
    QString key;
    // The typed checks are wrapped in functions that take only the ConfigOptions, so options of
    // different value types fit in one list.
    std::function<void(ConfigOptions &)> expectKeyAndDefault;
    std::function<bool(ConfigOptions &)> writeSample;
    PrefValue storedSample;
    std::function<void(ConfigOptions &)> expectSample;
};

// T is deduced from the member, the default and the sample together, and the three must agree
// exactly. That is why numbers in the table are written as qint64(2020) and not 2020. The lambdas
// copy what they need, since they run long after this call has returned.
template <class T, class P>
OptionRow row(Member<T, P> member, const char *key, T def, T sample, PrefValue stored) {
    return {key,
            [=](ConfigOptions &o) {
                EXPECT_EQ((o.*member).key(), key);
                EXPECT_EQ((o.*member).value(), def);
            },
            [=](ConfigOptions &o) { return (o.*member).update(sample); },
            stored,
            [=](ConfigOptions &o) { EXPECT_EQ((o.*member).value(), sample); }};
}

// Built on first use and shared by later calls. Inside this function LogLevel is the singbox
// enumeration, not the level of log records that the rest of the file means by that name.
const QList<OptionRow> &optionTable() {
    using M = ConfigOptions;
    using singbox::LogLevel;
    // Each sample differs from its default, or reading it back would prove nothing. The stored
    // form is often not the value itself: ServiceMode::tun is kept as "vpn", 30 s as the integer
    // 30, a range of 10 to 100 as "10-100", a range with only a first bound of 3 as "3", and one
    // without bounds as empty text.
    static const QList<OptionRow> rows{
        row(&M::serviceMode, "service-mode", ServiceMode::systemProxy, ServiceMode::tun, QString("vpn")),
        row(&M::logLevel, "log-level", LogLevel::warn, LogLevel::debug, QString("debug")),
        row(&M::resolveDestination, "resolve-destination", false, true, true),
        row(&M::ipv6Mode, "ipv6-mode", IPv6Mode::disable, IPv6Mode::prefer, QString("prefer_ipv6")),
        row(&M::remoteDnsAddress, "remote-dns-address", QString("tcp://1.1.1.1"), QString("udp://9.9.9.9"),
            QString("udp://9.9.9.9")),
        row(&M::remoteDnsDomainStrategy, "remote-dns-domain-strategy", DomainStrategy::auto_,
            DomainStrategy::ipv4Only, QString("ipv4_only")),
        row(&M::directDnsAddress, "direct-dns-address", QString("8.8.8.8"), QString("223.5.5.5"),
            QString("223.5.5.5")),
        row(&M::directDnsDomainStrategy, "direct-dns-domain-strategy", DomainStrategy::auto_,
            DomainStrategy::preferIpv6, QString("prefer_ipv6")),
        row(&M::mixedPort, "mixed-port", qint64(2020), qint64(65535), qint64(65535)),
        row(&M::tproxyPort, "tproxy-port", qint64(2021), qint64(7895), qint64(7895)),
        row(&M::localDnsPort, "local-dns-port", qint64(6450), qint64(53), qint64(53)),
        row(&M::tunImplementation, "tun-implementation", TunImplementation::mixed, TunImplementation::gvisor,
            QString("gvisor")),
        row(&M::mtu, "mtu", qint64(9000), qint64(-1), qint64(-1)),
        row(&M::strictRoute, "strict-route", true, false, false),
        row(&M::connectionTestUrl, "connection-test-url", QString("http://cp.cloudflare.com/"),
            QString("https://www.example.com/generate_204"), QString("https://www.example.com/generate_204")),
        row(&M::urlTestInterval, "url-test-interval", microseconds(600s), microseconds(30s), qint64(30)),
        row(&M::enableClashApi, "enable-clash-api", true, false, false),
        row(&M::clashApiPort, "clash-api-port", qint64(6756), qint64(9090), qint64(9090)),
        row(&M::bypassLan, "bypass-lan", false, true, true),
        row(&M::allowConnectionFromLan, "allow-connection-from-lan", false, true, true),
        row(&M::enableFakeDns, "enable-fake-dns", false, true, true),
        row(&M::enableDnsRouting, "enable-dns-routing", true, false, false),
        row(&M::independentDnsCache, "independent-dns-cache", true, false, false),
        row(&M::enableMux, "enable-mux", false, true, true),
        row(&M::muxPadding, "mux-padding", false, true, true),
        row(&M::muxMaxStreams, "mux-max-streams", qint64(8), qint64(1), qint64(1)),
        row(&M::muxProtocol, "mux-protocol", MuxProtocol::h2mux, MuxProtocol::yamux, QString("yamux")),
        row(&M::enableTlsFragment, "enable-tls-fragment", false, true, true),
        row(&M::tlsFragmentSize, "tls-fragment-size", OptionalRange(1, 500), OptionalRange(10, 100),
            QString("10-100")),
        row(&M::tlsFragmentSleep, "tls-fragment-sleep", OptionalRange(0, 500), OptionalRange(3, std::nullopt),
            QString("3")),
        row(&M::enableTlsMixedSniCase, "enable-tls-mixed-sni-case", false, true, true),
        row(&M::enableTlsPadding, "enable-tls-padding", false, true, true),
        row(&M::tlsPaddingSize, "tls-padding-size", OptionalRange(1, 1500), OptionalRange(100, 200),
            QString("100-200")),
        row(&M::enableWarp, "enable-warp", false, true, true),
        row(&M::warpDetourMode, "warp-detour-mode", WarpDetourMode::proxyOverWarp, WarpDetourMode::warpOverProxy,
            QString("warpOverProxy")),
        row(&M::warpCleanIp, "warp-clean-ip", QString("auto"), QString("162.159.192.1"), QString("162.159.192.1")),
        row(&M::warpPort, "warp-port", qint64(0), qint64(2408), qint64(2408)),
        row(&M::warpNoise, "warp-noise", OptionalRange(5, 10), OptionalRange(), QString("")),
        row(&M::warpNoiseDelay, "warp-noise-delay", OptionalRange(20, 200), OptionalRange(1, 2), QString("1-2")),
    };
    return rows;
}

TEST_F(ConfigOptionsTest, EveryOptionHasItsKeyDefaultAndStoredForm) {
    // A row dropped from the table fails here instead of silently going untested.
    ASSERT_EQ(optionTable().size(), 39);  // the eight credentials are tested below
    auto fresh = options();
    // Listens on the options object rather than on single holders, so each holder's change has to
    // be passed on to it.
    QSignalSpy changes(fresh.get(), &ConfigOptions::changed);
    for (const auto &r : optionTable()) {
        SCOPED_TRACE(r.key.toStdString());
        r.expectKeyAndDefault(*fresh);
        // The count is taken before each write, so a write that signals twice fails as surely as
        // one that stays silent.
        const int before = changes.count();
        EXPECT_TRUE(r.writeSample(*fresh));
        EXPECT_EQ(changes.count(), before + 1);  // one signal for any option
        // The comparison covers the kind as well as the content, so an interval stored as 30.0
        // instead of the integer 30 would fail.
        EXPECT_EQ(store->get(r.key), std::optional<PrefValue>(r.storedSample));
    }
    // The stored forms read back as the same values after the file is opened again.
    store = PreferencesStore::open(path());
    auto again = options();
    for (const auto &r : optionTable()) {
        SCOPED_TRACE(r.key.toStdString());
        r.expectSample(*again);
    }
    // Reading the samples back logged no complaint, so the values came from the file and not from
    // a fallback.
    EXPECT_EQ(logs->count(LogLevel::Warning), 0);
}

// A value found in the store and what the option reads from it.
struct ReadCase {
    std::string what;
    std::function<void(ConfigOptionsTest &)> check;
};

// Builds a case that plants a raw value in the store, reads the option through new options and
// compares both the value and the number of warnings. The value alone is often not enough:
// "system-proxy" and "proxy" both read as systemProxy, and only the warning tells the fallback
// from a real match.
template <class T, class P>
ReadCase reads(Member<T, P> member, PrefValue stored, T expected, bool warns) {
    std::string what = prefValueText(stored).toStdString();
    return {what, [=](ConfigOptionsTest &t) {
                // The key comes from options that live only for this statement, before anything is
                // planted.
                const QString key = (t.options().get()->*member).key();
                t.store->set(key, stored);
                // Records from earlier cases and from the key lookup would otherwise be counted as
                // warnings of this one.
                t.logs->records.clear();
                // These options are built after the value is planted, so they meet it as they
                // would at a start.
                auto opts = t.options();
                EXPECT_EQ((opts.get()->*member).value(), expected) << key.toStdString();
                const QStringList warnings = t.warnings();
                EXPECT_EQ(warnings.size(), warns ? 1 : 0) << key.toStdString();
                if (warns)
                    EXPECT_TRUE(warnings.first().startsWith("error getting preference[" + key + "]: "));
                // The cases share one store, so the planted value is taken out again before the
                // next case runs.
                t.store->remove(key);
            }};
}

TEST_F(ConfigOptionsTest, StoredValuesThatDoNotFitReadAsTheDefault) {
    using M = ConfigOptions;
    // What empty text means to the two noise options: a range with neither bound, which is not
    // their default.
    const OptionalRange noBounds;
    // The last argument says whether a warning is due. Text or a kind that cannot be converted
    // warns, while a value that converts but fails its validator falls back in silence. Port 70000
    // is a proper integer, so it gives 2020 without a warning; "WARN" is no log level key, so it
    // gives the default with one. "vpn-service" is a real key, yet it warns because that mode is
    // not offered.
    const QList<ReadCase> cases{
        // Only the offered service modes are read back.
        reads(&M::serviceMode, QString("vpn"), ServiceMode::tun, false),
        reads(&M::serviceMode, QString("system-proxy"), ServiceMode::systemProxy, false),
        reads(&M::serviceMode, QString("proxy"), ServiceMode::systemProxy, true),
        reads(&M::serviceMode, QString("vpn-service"), ServiceMode::systemProxy, true),
        reads(&M::serviceMode, QString("tun"), ServiceMode::systemProxy, true),
        // Names and keys are exact and not interchangeable.
        reads(&M::logLevel, QString("WARN"), singbox::LogLevel::warn, true),
        reads(&M::ipv6Mode, QString("disable"), IPv6Mode::disable, true),
        reads(&M::ipv6Mode, QString("ipv6_only"), IPv6Mode::only, false),
        reads(&M::remoteDnsDomainStrategy, QString(""), DomainStrategy::auto_, false),
        reads(&M::warpDetourMode, QString("warp_over_proxy"), WarpDetourMode::proxyOverWarp, true),
        // Validators refuse silently.
        reads(&M::mixedPort, qint64(0), qint64(2020), false),
        reads(&M::mixedPort, qint64(70000), qint64(2020), false),
        reads(&M::muxMaxStreams, qint64(0), qint64(8), false),
        reads(&M::remoteDnsAddress, QString(" \t"), QString("tcp://1.1.1.1"), false),
        reads(&M::connectionTestUrl, QString("not a url"), QString("http://cp.cloudflare.com/"), false),
        // Ranges: only the noise ranges take the empty text.
        reads(&M::tlsFragmentSize, QString(""), OptionalRange(1, 500), true),
        reads(&M::warpNoise, QString(""), noBounds, false),
        reads(&M::tlsFragmentSize, QString("10-20-30"), OptionalRange(1, 500), true),
        reads(&M::warpNoise, QString("10-20-30"), OptionalRange(5, 10), true),
        reads(&M::warpNoiseDelay, QString("soon"), OptionalRange(20, 200), true),
        // Wrong kinds.
        reads(&M::mtu, QString("1500"), qint64(9000), true),
        reads(&M::strictRoute, qint64(0), true, true),
        reads(&M::urlTestInterval, qint64(30), microseconds(30s), false),
        reads(&M::urlTestInterval, 30.0, microseconds(600s), true),
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.check(*this);
    }
}

// Covers the write side of the validators: a refused update returns false, sends no signal, leaves
// the shown value alone and puts nothing in the store.
TEST_F(ConfigOptionsTest, RefusedWritesStoreNothingAndKeepTheValue) {
    auto opts = options();
    int changes = 0;
    // Watches the holder's own signal here, where other tests watch the one of the whole
    // ConfigOptions.
    QObject::connect(&opts->mixedPort, &PreferenceHolder::changed, [&] { ++changes; });
    EXPECT_FALSE(opts->mixedPort.update(0));
    // One above 65535, which the table above stores without trouble.
    EXPECT_FALSE(opts->mixedPort.update(65536));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(opts->mixedPort.value(), 2020);
    // Unlike a stored value that fails its validator, a refused write is logged, with the value,
    // the key and the type.
    EXPECT_TRUE(logs->messages().last().startsWith("invalid value [65536] for preference [mixed-port](int)"));

    // A default is shown without passing the validator, so 0 can stand here although it cannot be
    // written.
    EXPECT_EQ(opts->warpPort.value(), 0);
    EXPECT_FALSE(opts->warpPort.update(0));  // the default itself is no port
    EXPECT_FALSE(opts->muxMaxStreams.update(0));
    // White space alone counts as empty.
    EXPECT_FALSE(opts->remoteDnsAddress.update("   "));
    EXPECT_FALSE(opts->directDnsAddress.update(""));
    EXPECT_FALSE(opts->connectionTestUrl.update("example"));
    EXPECT_FALSE(opts->connectionTestUrl.update("http://127.0.0.1/"));
    // The keys have to be absent altogether: a refusal must not write the default in place of the
    // value either.
    for (const char *key : {"mixed-port", "warp-port", "mux-max-streams", "remote-dns-address", "direct-dns-address",
                            "connection-test-url"})
        EXPECT_FALSE(store->contains(key)) << key;
}

TEST_F(ConfigOptionsTest, WritesTakeTheStoredFormOfTheirKind) {
    auto opts = options();
    // Any service mode is written as its key, though only offered modes read back.
    EXPECT_TRUE(opts->serviceMode.update(ServiceMode::tunService));
    // std::get also checks the kind, since it throws when the store holds something other than
    // text.
    EXPECT_EQ(std::get<QString>(*store->get("service-mode")), "vpn-service");
    // New options read "vpn-service" from the store, do not accept it and fall back to the
    // default, although the write itself succeeded.
    EXPECT_EQ(options()->serviceMode.value(), ServiceMode::systemProxy);
    // The fraction of a second is dropped.
    EXPECT_TRUE(opts->urlTestInterval.update(microseconds(90500ms)));
    // 90500 ms are 90.5 s, and whole seconds are stored, so 90 remains.
    EXPECT_EQ(std::get<qint64>(*store->get("url-test-interval")), 90);
    EXPECT_EQ(opts->urlTestInterval.value(), microseconds(90s));  // the holder shows what is stored
    // The empty strategy key is a stored text of its own.
    EXPECT_TRUE(opts->directDnsDomainStrategy.update(DomainStrategy::auto_));
    EXPECT_EQ(std::get<QString>(*store->get("direct-dns-domain-strategy")), "");
}

TEST_F(ConfigOptionsTest, ViewsSetEnumerationsByMemberName) {
    auto opts = options();
    // Through the base class the value type is unknown, so values cross as QVariant. Enumerations
    // then travel by member name, "systemProxy", while the file holds the key, "system-proxy".
    PreferenceHolder &mode = opts->serviceMode;
    EXPECT_EQ(mode.variantValue(), QVariant("systemProxy"));
    EXPECT_TRUE(mode.updateFromVariant(QString("tun")));
    EXPECT_EQ(std::get<QString>(*store->get("service-mode")), "vpn");  // stored as its key
    EXPECT_FALSE(mode.updateFromVariant(QString("vpn")));               // a key is no name
    // The refused text leaves the value of the last accepted update in place.
    EXPECT_EQ(opts->serviceMode.value(), ServiceMode::tun);
    PreferenceHolder &level = opts->logLevel;  // an enumeration in its own namespace
    EXPECT_TRUE(level.updateFromVariant(QString("debug")));
    EXPECT_EQ(opts->logLevel.value(), singbox::LogLevel::debug);
}

TEST_F(ConfigOptionsTest, ACredentialChangeIsAnOptionChange) {
    auto opts = options();
    // Credentials have their own holder type and their own store, but they report through the same
    // signal, so a listener needs only this one.
    QSignalSpy changes(opts.get(), &ConfigOptions::changed);
    EXPECT_TRUE(runTask(opts->warpLicenseKey.update("key")));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ConfigOptionsTest, ResetRemovesTheStoredValue) {
    // Planted before the options are built, so that there is a stored value to read and then to
    // remove.
    store->set("tls-padding-size", QString("5-6"));
    auto opts = options();
    EXPECT_EQ(opts->tlsPaddingSize.value(), OptionalRange(5, 6));
    // Reset removes the key instead of storing the default under it. The option then shows 1 to
    // 1500 because nothing is stored.
    opts->tlsPaddingSize.reset();
    EXPECT_FALSE(store->contains("tls-padding-size"));
    EXPECT_EQ(opts->tlsPaddingSize.value(), OptionalRange(1, 1500));
}

TEST_F(ConfigOptionsTest, DefaultAddressesPassTheirOwnChecks) {
    auto opts = options();
    // Defaults are shown unchecked, so a default that its own validator refuses would go unnoticed
    // without this test.
    EXPECT_TRUE(isUrl(opts->connectionTestUrl.value()));
    EXPECT_TRUE(opts->connectionTestUrl.value().startsWith("http://"));
    EXPECT_TRUE(opts->connectionTestUrl.value().endsWith("/"));
    // The defaults are written as they are.
    EXPECT_TRUE(opts->connectionTestUrl.update(opts->connectionTestUrl.value()));
    EXPECT_TRUE(opts->remoteDnsAddress.update(opts->remoteDnsAddress.value()));
    EXPECT_TRUE(opts->directDnsAddress.update(opts->directDnsAddress.value()));
}

TEST_F(ConfigOptionsTest, CredentialsLiveInTheSecureStoreOnly) {
    auto opts = options();
    // The order counts, because the list is compared whole with the order of credentials(). The
    // spelling is exact too: of these keys only warp2s-license-key has an s after the 2.
    const QStringList keys{"warp-wireguard-config", "warp-license-key",   "warp-account-id",
                           "warp-access-token",     "warp2-wireguard-config", "warp2s-license-key",
                           "warp2-account-id",      "warp2-access-token"};
    QStringList seen;
    for (CredentialPreference *credential : opts->credentials()) {
        seen << credential->key();
        // Nothing has been loaded or written yet, so the holder shows empty text.
        EXPECT_EQ(credential->value(), "");
        // The values share a prefix that occurs nowhere else, so one search of the file or the log
        // finds a leak of any of them.
        EXPECT_TRUE(runTask(credential->update("secret-of-" + credential->key())));
        EXPECT_EQ(credential->value(), "secret-of-" + credential->key());
    }
    EXPECT_EQ(seen, keys);
    for (const QString &key : keys) {
        EXPECT_EQ(secrets.values().value(key), "secret-of-" + key);
        EXPECT_FALSE(store->contains(key)) << key.toStdString();
    }
    // The file may not exist, since no ordinary option was written. There is then nothing to
    // search.
    QFile file(path());
    if (file.open(QIODevice::ReadOnly))
        EXPECT_FALSE(file.readAll().contains("secret-of-"));
    // A record carries text in its message and in its optional error, so both are searched.
    for (const auto &record : logs->records) {
        EXPECT_FALSE(record.message.contains("secret-of-")) << record.message.toStdString();
        EXPECT_FALSE(record.error.value_or("").contains("secret-of-"));
    }

    // A new holder reads empty until the credentials are loaded, and is then filled.
    auto again = options();
    EXPECT_EQ(again->warp2LicenseKey.value(), "");
    // The flag tells a credential that is not loaded yet from one that is really empty, as both
    // show empty text.
    EXPECT_FALSE(again->credentialsLoaded());
    runTask(again->loadCredentials());
    EXPECT_TRUE(again->credentialsLoaded());
    EXPECT_EQ(again->warp2LicenseKey.value(), "secret-of-warp2s-license-key");
    EXPECT_EQ(again->warpWireguardConfig.value(), "secret-of-warp-wireguard-config");

    // A credential's reset has to wait for the secure store, so it is a task, unlike the reset of
    // an ordinary option. Afterwards the value is gone from both the store and the holder.
    runTask(again->warpAccessToken.reset());
    EXPECT_FALSE(secrets.values().contains("warp-access-token"));
    EXPECT_EQ(again->warpAccessToken.value(), "");
}

TEST_F(ConfigOptionsTest, CredentialsLoadOnceForEveryCaller) {
    // Keeps the first caller's load waiting long enough for the second caller to arrive in the
    // middle of it.
    secrets.readDelay = 20ms;
    // Calls the base class directly, so the value is put in place without going through the
    // scripted override.
    runTask(secrets.InMemorySecureStore::write("warp-license-key", "key-1"));
    auto opts = options();
    int ready = 0;
    QObject::connect(opts.get(), &ConfigOptions::credentialsReady, [&] { ++ready; });
    bool first = false, second = false;
    // The pointers are passed as parameters, which the coroutine copies into its own frame, so
    // they outlast the call that started it.
    auto wait = [](ConfigOptions *o, bool *done) -> QCoro::Task<void> {
        co_await o->loadCredentials();
        *done = true;
    };
    // Neither call is waited for. Each comes back at its first suspension, so the two loads
    // overlap.
    wait(opts.get(), &first);
    wait(opts.get(), &second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(opts->warpLicenseKey.value(), "key-1");
    runTask(opts->loadCredentials());  // already loaded: returns at once
    // Three calls, two overlapping and one after the end, give one signal: listeners are told
    // once, when the credentials are there.
    EXPECT_EQ(ready, 1);
}

TEST_F(ConfigOptionsTest, ACredentialWrittenWhileLoadingIsKept) {
    secrets.readDelay = 50ms;
    runTask(secrets.InMemorySecureStore::write("warp-account-id", "old"));
    auto opts = options();
    bool loaded = false;
    // Starts the load and comes back while its read is still in the 50 ms sleep. The lambda
    // captures nothing, because it is gone after this statement while the coroutine goes on.
    [](CredentialPreference *c, bool *done) -> QCoro::Task<void> {
        co_await c->load();
        *done = true;
    }(&opts->warpAccountId, &loaded);
    // Writing has no delay, so the update is finished before the load that began earlier.
    EXPECT_TRUE(runTask(opts->warpAccountId.update("new")));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    // The load ends last, and its end must not bring back "old" over the newer value.
    EXPECT_EQ(opts->warpAccountId.value(), "new");
}

TEST_F(ConfigOptionsTest, AFailingSecureStoreLeavesTheStateAndNamesOnlyTheKey) {
    runTask(secrets.InMemorySecureStore::write("warp-license-key", "kept-secret"));
    auto opts = options();
    // Loaded while the store still works, so that the holder has a value to lose once the error is
    // set.
    runTask(opts->warpLicenseKey.load());
    secrets.error = "The keychain is locked";

    EXPECT_FALSE(runTask(opts->warpLicenseKey.update("new-secret")));
    runTask(opts->warpLicenseKey.reset());
    // The holder changes only when the store does: after a failed update and a failed reset both
    // still have the old value.
    EXPECT_EQ(opts->warpLicenseKey.value(), "kept-secret");
    EXPECT_EQ(secrets.values().value("warp-license-key"), "kept-secret");

    auto again = options();
    runTask(again->loadCredentials());
    EXPECT_EQ(again->warpLicenseKey.value(), "");
    // A load that fails still counts as done, so callers are not left waiting. The credential just
    // shows empty text.
    EXPECT_TRUE(again->credentialsLoaded());

    // The local list hides the fixture's method of the same name, hence the this->.
    const QStringList warnings = this->warnings();
    // The verb tells which operation failed: updating, removing and getting come from update,
    // reset and load in turn.
    EXPECT_TRUE(warnings.contains("error updating preference[warp-license-key]: The keychain is locked"));
    EXPECT_TRUE(warnings.contains("error removing preference[warp-license-key]: The keychain is locked"));
    EXPECT_TRUE(warnings.contains("error getting preference[warp-license-key]: The keychain is locked"));
    // Both the old and the new value contain "secret" while the key does not, so one word finds
    // either value in a message.
    for (const auto &r : logs->records)
        EXPECT_FALSE(r.message.contains("secret")) << r.message.toStdString();
}

TEST_F(ConfigOptionsTest, TheContainerHoldsOneInstance) {
    AppContainer c;
    registerProviders(c);
    // Given after registerProviders, so that the options are built on the test's own file and an
    // in-memory secure store.
    c.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(path()); });
    c.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
    auto &first = c.get<ConfigOptions>();
    // Compares addresses, not values: two separate instances with equal settings would fail.
    EXPECT_EQ(&first, &c.get<ConfigOptions>());
    EXPECT_EQ(first.mixedPort.value(), 2020);
}

}  // namespace

// The mixed port's tile: a tap edits the value in the dialog; "70000" stores nothing, a port
// is stored, and RESET removes the stored value so that the default 2020 shows.
TEST_F(ConfigOptionsTest, MixedPortTileStoresOnlyPortsAndResetShowsTheDefault) {
    auto opts = options();
    ShownView shown(R"(
        import QtQuick
        import Varcel
        Item {
            ValuePreferenceWidget { objectName: "tile"; width: 400; title: "Mixed Port" }
        })");
    // The tile gets its option as a plain QObject, so the same QML can serve any holder.
    shown.find("tile")->setProperty("holder", QVariant::fromValue<QObject *>(opts->mixedPortHolder()));
    // Looks the text up on each call, so it reads what the tile shows at that moment.
    const auto shownValue = [&] { return shown.find("preferenceValue")->property("text").toString(); };
    EXPECT_EQ(shownValue(), "2020");
    // One full round through the dialog: tap the tile, wait until the dialog is open, put in the
    // text, press the button and wait until it is hidden. The text is set as a property, not
    // typed, so filters on key input play no part.
    const auto enter = [&](const QString &typed, const char *button) {
        shown.click("tile");
        QObject *dialog = nullptr;
        // The dialog may not exist right after the tap, so it is looked up again on each poll
        // until it reports that it is open.
        ASSERT_TRUE(waitUntil([&] {
            dialog = shown.find("preferenceDialog");
            return dialog && dialog->property("opened").toBool();
        }));
        shown.find("valueField")->setProperty("text", typed);
        shown.click(button);
        // Waiting for the dialog to go keeps the next tap from landing on it instead of on the
        // tile.
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    };
    // 70000 lies above 65535, so the dialog closes as usual but the write is refused.
    enter("70000", "okButton");
    EXPECT_EQ(shownValue(), "2020");
    EXPECT_FALSE(store->contains("mixed-port"));
    enter("8080", "okButton");
    EXPECT_EQ(shownValue(), "8080");
    // The tile and the holder agree, so the value went through the option and not only into the
    // shown text.
    EXPECT_EQ(opts->mixedPort.value(), 8080);
    EXPECT_TRUE(store->contains("mixed-port"));
    // The typed 9090 must count for nothing: RESET drops it together with the stored 8080, and
    // 2020 shows again.
    enter("9090", "resetButton");
    EXPECT_EQ(shownValue(), "2020");
    EXPECT_FALSE(store->contains("mixed-port"));
}
