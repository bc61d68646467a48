#include "core/container/app_container.h"
#include "core/haptic/haptic_service.h"
#include "core/preferences/preferences_store.h"
#include "support/async.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Records an impact only once it has "played", so a caller that does not wait misses it.
class RecordingHapticFeedback : public HapticFeedback {
public:
    explicit RecordingHapticFeedback(QList<Impact> *played) : m_played(played) {}
    QCoro::Task<void> impact(Impact strength) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        m_played->append(strength);
    }

private:
    QList<Impact> *m_played;
};

using Impact = HapticFeedback::Impact;
}  // namespace

class HapticServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        container.provide<PreferencesStore>(
            [this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
        container.provide<HapticFeedback>(
            [this](AppContainer &) { return std::make_unique<RecordingHapticFeedback>(&played); });
        store = &container.get<PreferencesStore>();
    }
    // Every strength, in turn, through the container's service.
    void impactAll() {
        auto &haptics = container.get<HapticService>();
        runTask(haptics.lightImpact());
        runTask(haptics.mediumImpact());
        runTask(haptics.heavyImpact());
    }

    QTemporaryDir dir;
    PreferencesStore *store = nullptr;
    QList<Impact> played;
    AppContainer container;
};

TEST_F(HapticServiceTest, WithoutThePreferenceEveryStrengthReachesThePlatformAndIsAwaited) {
    impactAll();
    EXPECT_EQ(played, (QList<Impact>{Impact::Light, Impact::Medium, Impact::Heavy}));
    EXPECT_TRUE(container.get<HapticService>().enabled());
}

TEST_F(HapticServiceTest, SwitchedOffNothingReachesThePlatform) {
    ASSERT_TRUE(store->set(HapticService::preferenceKey, false));
    impactAll();
    EXPECT_TRUE(played.isEmpty());
    EXPECT_FALSE(container.get<HapticService>().enabled());
}

TEST_F(HapticServiceTest, StoredTrueGivesFeedback) {
    ASSERT_TRUE(store->set(HapticService::preferenceKey, true));
    impactAll();
    EXPECT_EQ(played.size(), 3);
}
