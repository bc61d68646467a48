#include "core/env/app_config.h"
#include "core/env/dotenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Dotenv, LineSyntax) {
    struct Case { const char *text; const char *key; const char *expected; };
    const Case cases[] = {
        {"A=plain", "A", "plain"},
        {"A = spaced  ", "A", "spaced"},
        {"export A=exported", "A", "exported"},
        {"A=value # note", "A", "value"},
        {"A=\"with # hash\"", "A", "with # hash"},
        {"A=\"\"", "A", "\"\""},  // nothing between the quotes: not a quoted value
        {"A='single $B'\nB=x", "A", "single $B"},
        {"A=\"line\\nbreak\"", "A", "line\nbreak"},
        {"A=\"say \\\"hi\\\"\"", "A", "say \"hi\""},
        {"A='it\\'s'", "A", "it's"},
        {"B=base\nA=${B}/path", "A", "base/path"},
        {"B=base\nA=$B-x", "A", "base-x"},
        {"A=$LATER\nLATER=x", "A", ""},
        {"B=base\nA=\\$B", "A", "$B"},
        {"A=first\nA=second", "A", "first"},
        {"A=crlf\r", "A", "crlf"},
        {"A=x=y", "A", "x=y"},
    };
    for (const auto &c : cases) {
        const auto values = Dotenv::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(values.value(c.key), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(Dotenv, SkipsMalformedLines) {
    const auto values = Dotenv::parse("# comment only\nno equals sign\n=novalue\n  \nOK=1");
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(values.value("OK"), "1");
}

class AppConfigTest : public ::testing::Test {
protected:
    void TearDown() override { AppConfig::resetForTesting(); }
    QString write(const QByteArray &content) {
        const QString path = dir.filePath(".env");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(AppConfigTest, OnlyEmergencyEnabled) {
    AppConfig::loadEnvironmentVariables(write("EMERGENCY_ENABLED=TRUE\n"));
    EXPECT_TRUE(AppConfig::emergencyEnabled());
    EXPECT_FALSE(AppConfig::stripeEnabled());
    EXPECT_EQ(AppConfig::apiBaseUrl(), "");
    EXPECT_EQ(AppConfig::codes(), (QStringList{"", "", "", ""}));
}

TEST_F(AppConfigTest, CodesInOrder) {
    AppConfig::loadEnvironmentVariables(write("CODE_REMOTE_DNS=r\nCODE_MOBILE_PAYMENT=m\nCODE_CONNECTION_TEST_URL=t\nCODE_DIRECT_DNS=d"));
    EXPECT_EQ(AppConfig::codes(), (QStringList{"m", "r", "d", "t"}));
}

TEST_F(AppConfigTest, MissingEmptyAndSecondLoadFail) {
    EXPECT_THROW(AppConfig::loadEnvironmentVariables(dir.filePath("absent")), std::runtime_error);
    EXPECT_THROW(AppConfig::loadEnvironmentVariables(write("")), std::runtime_error);
    EXPECT_THROW(AppConfig::apiBaseUrl(), std::logic_error);  // nothing loaded yet
    AppConfig::loadEnvironmentVariables(write("# only a comment\n"));
    EXPECT_EQ(AppConfig::inviteCode(), "");
    EXPECT_THROW(AppConfig::loadEnvironmentVariables(write("A=1")), std::runtime_error);
}

TEST_F(AppConfigTest, TheBuiltInAssetLoads) {
    AppConfig::loadEnvironmentVariables();
    EXPECT_NO_THROW(AppConfig::codes());
}
