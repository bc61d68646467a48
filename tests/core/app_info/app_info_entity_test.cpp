/*
 * Checks the texts an AppInfoEntity builds from its fields, its equality and hash, the reading of
 * release keys, and the values taken from the running system. The samples differ only in their
 * environment, so a difference between two of them comes from that field alone.
 */
#include "core/app_info/app_info_entity.h"

#include <gtest/gtest.h>

namespace {
AppInfoEntity sample(Environment environment) {
    return AppInfoEntity{"N", "1.0.0", "7", Release::general, "macos", "V", environment};
}
}  // namespace

TEST(AppInfoEntity, TextsDerivedFromTheFields) {
    EXPECT_EQ(sample(Environment::prod).presentVersion(), "1.0.0");
    EXPECT_EQ(sample(Environment::dev).presentVersion(), "1.0.0 dev");
    EXPECT_EQ(sample(Environment::dev).format(), "N v1.0.0 (7) [dev]\ngeneral release\nmacos [V]");
    EXPECT_EQ(sample(Environment::dev).userAgent(), "VarcelNext/1.0.0 (macos) like ClashMeta v2ray sing-box");
    EXPECT_EQ(sample(Environment::prod).toString(),
              "AppInfoEntity(name: N, version: 1.0.0, buildNumber: 7, release: Release.general, operatingSystem: "
              "macos, operatingSystemVersion: V, environment: Environment.prod)");
    EXPECT_NE(sample(Environment::dev), sample(Environment::prod));
    // Equal values must hash alike, or a hashed container could miss an entry it holds.
    EXPECT_EQ(qHash(sample(Environment::dev)), qHash(sample(Environment::dev)));
}

TEST(AppInfoEntity, ReleaseKeysAndTheRunningSystem) {
    EXPECT_EQ(readRelease("general"), Release::general);
    EXPECT_EQ(readRelease("google-play"), Release::googlePlay);
    EXPECT_EQ(readRelease(""), Release::general);
    // A key that names no release falls back to general instead of failing.
    EXPECT_EQ(readRelease("app-store"), Release::general);
    const AppInfoEntity current = AppInfoEntity::current(Environment::dev);
    // The name is fixed, so this expectation holds only where the tests run on Linux.
    EXPECT_EQ(current.operatingSystem, "linux");
    EXPECT_EQ(current.release, Release::general);
    EXPECT_FALSE(current.version.isEmpty());
}
