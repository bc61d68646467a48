// A 10 MiB download from a local HTTP server through the application's HTTP client against
// a bare QNetworkAccessManager reading the same reply, into memory and into a file. Prints
// the median time and rate of each over several rounds, and the client's time against bare.
#include "bare_download.h"
#include "core/http_client/app_http_client.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kBodyBytes = qint64(10) << 20;
constexpr int kRuns = 21;

// Overwritten in place (QFile), or replaced as the client does (QSaveFile: a temporary file,
// flushed to disk, then renamed).
template <class File>
QCoro::Task<qint64> bareDownloadToFile(QNetworkAccessManager &manager, QUrl url, QString path) {
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    co_await reply;
    File file(path);
    bool ok = reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly) &&
              file.write(reply->readAll()) == kBodyBytes;
    if constexpr (std::is_same_v<File, QSaveFile>)
        ok = ok && file.commit();
    reply->deleteLater();
    co_return ok ? QFileInfo(path).size() : -1;
}

struct Variant {
    const char *label;
    std::function<qint64()> run;
    std::vector<double> ms;
    double median() const { return ms[ms.size() / 2]; }
};

// Runs the variants in turn, one download each per round, so that a busy machine weighs on
// all of them alike; prints each one's median.
void measure(std::vector<Variant> &variants) {
    for (auto &v : variants)
        v.run();  // warm-up: connection set-up and first allocations
    for (int round = 0; round < kRuns; ++round)
        for (auto &v : variants) {
            QElapsedTimer timer;
            timer.start();
            const qint64 bytes = v.run();
            v.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (bytes != kBodyBytes) {
                std::fprintf(stderr, "%s: got %lld bytes\n", v.label, static_cast<long long>(bytes));
                std::exit(1);
            }
        }
    for (auto &v : variants) {
        std::sort(v.ms.begin(), v.ms.end());
        std::printf("%-40s median %7.2f ms  %8.1f MiB/s   best %7.2f ms\n", v.label, v.median(),
                    (double(kBodyBytes) / (1 << 20)) / (v.median() / 1000.0), v.ms.front());
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    LocalHttpServer server;
    server.reply("/profile", {200, QByteArray(kBodyBytes, 'v')});
    const QUrl url = server.url(QStringLiteral("/profile"));
    QTemporaryDir dir;

    QNetworkAccessManager bare;
    bare.setProxy(QNetworkProxy::NoProxy);
    AppHttpClient client(false, std::chrono::seconds(15), QStringLiteral("VarcelBench/1.0"));

    const QString barePath = dir.filePath(QStringLiteral("bare"));
    const QString path = dir.filePath(QStringLiteral("profile"));
    std::vector<Variant> variants = {
        {"bare QNetworkAccessManager, in memory", [&] { return QCoro::waitFor(bareDownload(bare, url)); }},
        {"AppHttpClient::get, in memory",
         [&] {
             const auto response = QCoro::waitFor(client.get(url));
             return response ? response->data.size() : qint64(-1);
         }},
        {"bare QNetworkAccessManager, to a file",
         [&] { return QCoro::waitFor(bareDownloadToFile<QFile>(bare, url, barePath)); }},
        {"bare, to a file replaced via QSaveFile",
         [&] { return QCoro::waitFor(bareDownloadToFile<QSaveFile>(bare, url, barePath)); }},
        {"AppHttpClient::download, to a file",
         [&] {
             const auto response = QCoro::waitFor(client.download(url, path));
             return response ? QFileInfo(path).size() : qint64(-1);
         }},
    };
    std::printf("10 MiB from 127.0.0.1, %d runs each\n", kRuns);
    measure(variants);
    std::printf("time against bare: get %.2fx; download %.2fx (%.2fx against the same safe replace)\n",
                variants[1].median() / variants[0].median(), variants[4].median() / variants[2].median(),
                variants[4].median() / variants[3].median());
    return 0;
}
