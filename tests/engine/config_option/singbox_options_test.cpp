/*
 * Checks how stored preferences, the active geo asset pair and WARP credentials from the secure
 * store become one sing-box option set. The first test calls the assembly function directly and
 * compares its JSON. The others build a SingboxOptions over the same inputs and read it through
 * ConfigOptionRepository, which answers once loading is over. Each Fixture has its own temporary
 * store, so updates made on one do not reach another.
 */
#include "core/localization/app_locale.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "engine/config_option/config_options.h"
#include "engine/config_option/singbox_options.h"
#include "core/platform/secure_store.h"
#include "support/async.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Answers a fixed pair without touching a disk: the paths are only strings, and the work folder
// need not exist.
class FakeGeoAssets : public GeoAssetRepository {
public:
    QCoro::Task<Result<void, GeoAssetFailure>> init() override { co_return Result<void, GeoAssetFailure>(); }
    QCoro::Task<Result<GeoAssetPair, GeoAssetFailure>> getActivePair() override {
        // Read on every call, so a test can flip the flag after a set was built and the next
        // request for the pair fails.
        if (!geoipActive)
            co_return failure(GeoAssetFailure(GeoAssetActiveAssetNotFound()));
        co_return GeoAssetPair{{"sing-box-geoip", "geoip.db", GeoAssetType::geoip, true, "SagerNet/sing-geoip", {}, {}},
                               {"sing-box-geosite", "geosite.db", GeoAssetType::geosite, true, "SagerNet/sing-geosite", {}, {}}};
    }
    const GeoAssetPathResolver &paths() const override { return m_paths; }
    bool geoipActive = true;

private:
    GeoAssetPathResolver m_paths{QStringLiteral("/work")};
};

// A secure store that answers its reads late, as a keychain may, and counts them.
class SlowSecrets : public InMemorySecureStore {
public:
    int reads = 0;
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override {
        // Counted before the wait, so a read still under way is already in the total.
        ++reads;
        // Suspending here hands control back to the caller, which makes the loading state
        // observable right after construction.
        co_await QCoro::sleepFor(30ms);
        co_return co_await InMemorySecureStore::read(key);
    }
};

// Member order matters: options and preferences are built on the raw store pointer, and members
// are destroyed in reverse, so dir, store and secrets are declared first to outlive them.
struct Fixture {
    Fixture() {
        store = PreferencesStore::open(dir.filePath("prefs.json"));
        options = std::make_unique<ConfigOptions>(store.get(), secrets);
        preferences = std::make_unique<Preferences>(store.get(), Environment::dev);
    }
    const Translations english = Translations::build(AppLocale::en);
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
    SlowSecrets secrets;
    std::unique_ptr<ConfigOptions> options;
    std::unique_ptr<Preferences> preferences;
    FakeGeoAssets geo;
    // Builds a new set from the current preferences on each call, so one fixture can be updated
    // and assembled again. It takes value() of the pair unchecked and therefore needs geoipActive
    // to be true.
    nlohmann::ordered_json assembled() {
        return assembleSingboxOptions(*options, preferences->region().value(), runTask(geo.getActivePair()).value(),
                                      geo.paths())
            .toJson();
    }
};

}  // namespace

TEST(OptionAssembly, TableOfPreferenceStates) {
    Fixture f;
    auto json = f.assembled();
    EXPECT_EQ(json["rules"], nlohmann::ordered_json::array());
    EXPECT_EQ(json["execute-config-as-is"], false);
    EXPECT_EQ(json["set-system-proxy"], true);
    EXPECT_EQ(json["enable-tun"], false);
    // The provider "SagerNet/sing-geoip" becomes the lower-case prefix "sagernet-sing-geoip-". The
    // path stays relative, without the resolver's "/work".
    EXPECT_EQ(json["geoip-path"], "geo-assets/sagernet-sing-geoip-geoip.db");
    EXPECT_EQ(json["geosite-path"], "geo-assets/sagernet-sing-geosite-geosite.db");
    EXPECT_FALSE(hasExperimentalFeatures(*f.options));

    ASSERT_TRUE(f.preferences->region().updateFromVariant("cn"));
    ASSERT_TRUE(f.options->serviceMode.updateFromVariant("tun"));
    ASSERT_TRUE(f.options->enableWarp.update(true));
    ASSERT_TRUE(f.options->warpPort.update(4500));
    json = f.assembled();
    ASSERT_EQ(json["rules"].size(), 1u);
    // Comparing the dumped text also pins the key order and the difference between null and an
    // empty string.
    EXPECT_EQ(json["rules"][0].dump(),
              R"({"domains":"domain:.cn,geosite:cn","ip":"geoip:cn","port":null,"protocol":null,"network":"","outbound":"bypass"})");
    // Service mode tun swaps the two defaults checked above: tun goes on and the system proxy goes
    // off.
    EXPECT_EQ(json["enable-tun"], true);
    EXPECT_EQ(json["enable-tun-service"], false);
    EXPECT_EQ(json["set-system-proxy"], false);
    EXPECT_EQ(json["warp"]["enable"], true);
    // A single WARP switch and a single port feed both blocks, hence 4500 in each.
    EXPECT_EQ(json["warp2"]["enable"], true);
    EXPECT_EQ(json["warp"]["clean-port"], 4500);
    EXPECT_EQ(json["warp2"]["clean-port"], 4500);
    EXPECT_EQ(json["execute-config-as-is"], false);
    EXPECT_TRUE(hasExperimentalFeatures(*f.options));

    // A new fixture, because f already counts as experimental; here bypassLan alone must be
    // enough.
    Fixture g;
    ASSERT_TRUE(g.options->bypassLan.update(true));
    EXPECT_TRUE(hasExperimentalFeatures(*g.options));
}

// With WARP off the secure store is not asked at all (its first use may open a keyring, which
// start-up need not wait for); turning WARP on reads the credentials into the set.
TEST(OptionAssembly, CredentialsAreReadOnlyOnceWarpIsOn) {
    Fixture f;
    // Stored before the assembly exists, so an empty licence key below shows that nothing was
    // read, not that nothing was there.
    runTask(f.secrets.InMemorySecureStore::write("warp-license-key", "key-1"));
    SingboxOptions assembly(*f.options, *f.preferences, f.geo, f.english);
    ConfigOptionRepository repository(assembly);
    const auto off = runTask(repository.getFullSingboxConfigOption());
    ASSERT_TRUE(off);
    EXPECT_EQ(off->warp.licenseKey, "");
    EXPECT_EQ(f.secrets.reads, 0);

    ASSERT_TRUE(f.options->enableWarp.update(true));
    // The update returns before the slow reads end, so the test waits; hasData() is checked first
    // because value() needs a finished set.
    ASSERT_TRUE(waitUntil([&] { return assembly.state().hasData() && assembly.value().warp.licenseKey == "key-1"; }));
    EXPECT_EQ(f.secrets.reads, 8);  // each credential once
}

TEST(OptionAssembly, FirstSetHoldsStoredCredentialsAndFollowsChanges) {
    Fixture f;
    runTask(f.secrets.InMemorySecureStore::write("warp-license-key", "key-1"));
    // WARP is on before the assembly is constructed, so its very first build has to go through the
    // secure store.
    ASSERT_TRUE(f.options->enableWarp.update(true));
    SingboxOptions assembly(*f.options, *f.preferences, f.geo, f.english);
    EXPECT_TRUE(assembly.state().isLoading());
    ConfigOptionRepository repository(assembly);
    const auto first = runTask(repository.getFullSingboxConfigOption());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->warp.licenseKey, "key-1");  // not the empty cache of before the read

    // No wait follows the update: the repository itself must answer with the set that contains
    // 3030, not the previous one.
    ASSERT_TRUE(f.options->mixedPort.update(3030));
    const auto second = runTask(repository.getFullSingboxConfigOption());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mixedPort, 3030);

    // A deactivated GeoIP row: the unexpected case wrapping the geo failure.
    f.geo.geoipActive = false;
    // Flipping the plain flag notifies nobody; this port change is what triggers a rebuild that
    // asks for the pair again.
    ASSERT_TRUE(f.options->mixedPort.update(3031));
    const auto broken = runTask(repository.getFullSingboxConfigOption());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().toString(),
              "ConfigOptionFailure.unexpected(error: GeoAssetFailure.activeAssetNotFound(), stackTrace: null)");
    EXPECT_TRUE(assembly.state().hasError());
}
