#include "engine/profile/profile_download.h"
#include "support/async.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
struct DownloadFixture {
    ScopedLogCapture logs;
    QTemporaryDir dir;
    LocalHttpServer server;
    AppHttpClient client{false, 5000ms, "test-agent", HttpRetryPolicy{{}}};
    ProfileDownloader downloader{client};
    QString temp() const { return dir.filePath("p.tmp.json"); }
};
}  // namespace

TEST(ProfileDownloader, WritesTheTemporaryFileAndReadsHeadersFromResponseAndBody) {
    DownloadFixture f;
    f.server.reply("/sub", {200, "#profile-update-interval: 12\nvmess://a\n",
                            {{"profile-title", "base64:" + QByteArray("Mine").toBase64()},
                             {"subscription-userinfo", "upload=1; download=2; total=3; expire=4"}}});
    QUrl url = f.server.url("/sub");
    url.setQuery("token=secret");
    const auto headers = runTask(f.downloader.download("  " + url.toString() + "\n", f.temp()));
    ASSERT_TRUE(headers) << headers.error().toString().toStdString();
    EXPECT_EQ(headers->value("profile-update-interval"), QStringList{"12"});
    EXPECT_EQ(f.server.requests("/sub").at(0).url.query(), "token=secret");
    QFile file(f.temp());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "#profile-update-interval: 12\nvmess://a\n");

    const auto profile = ProfileParser::parse(url.toString(), *headers);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "Mine");
    EXPECT_EQ(profile->options, ProfileOptions{12h});
    ASSERT_TRUE(profile->subInfo);
    EXPECT_EQ(profile->subInfo->total, 3);
}

TEST(ProfileDownloader, AFailedDownloadOrABodyThatIsNotTextLeavesNoFileAndNoSecretInTheError) {
    DownloadFixture f;
    f.server.reply("/missing", {404, "no"});
    f.server.reply("/binary", {200, QByteArray("\xff\xfe\x00\x01", 4)});
    for (const char *path : {"/missing", "/binary"}) {
        QUrl url = f.server.url(path);
        url.setQuery("token=secret");
        const auto result = runTask(f.downloader.download(url.toString(), f.temp()));
        ASSERT_FALSE(result) << path;
        EXPECT_TRUE(result.error().isUnexpected()) << path;
        EXPECT_FALSE(result.error().toString().contains("secret")) << path;
        EXPECT_FALSE(QFile::exists(f.temp())) << path;
    }
}
