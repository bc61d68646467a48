// A 10 MiB download from a local HTTP server through the application's HTTP client against
// a bare QNetworkAccessManager reading the same reply, into memory and into a file. Prints
// the median time and rate of each over several runs, and the client's time against bare.
#include "core/http_client/app_http_client.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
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
constexpr int kRuns = 15;

// The plain way: wait for the end, then take the body.
QCoro::Task<qint64> bareDownload(QNetworkAccessManager &manager, QUrl url) {
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    co_await reply;
    const QByteArray body = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok ? body.size() : -1;
}

QCoro::Task<qint64> bareDownloadToFile(QNetworkAccessManager &manager, QUrl url, QString path) {
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    co_await reply;
    QFile file(path);
    const bool ok = reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly) &&
                    file.write(reply->readAll()) == kBodyBytes;
    reply->deleteLater();
    co_return ok ? file.size() : -1;
}

struct Figures {
    double medianMs;
    double mibPerSecond;
};

Figures measure(const char *label, const std::function<qint64()> &run) {
    run();  // warm-up: connection set-up and first allocations
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 bytes = run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (bytes != kBodyBytes) {
            std::fprintf(stderr, "%s: got %lld bytes\n", label, static_cast<long long>(bytes));
            std::exit(1);
        }
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const Figures figures{median, (double(kBodyBytes) / (1 << 20)) / (median / 1000.0)};
    std::printf("%-40s median %7.2f ms  %8.1f MiB/s\n", label, figures.medianMs, figures.mibPerSecond);
    return figures;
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

    std::printf("10 MiB from 127.0.0.1, %d runs each\n", kRuns);
    const Figures base = measure("bare QNetworkAccessManager, in memory",
                                 [&] { return QCoro::waitFor(bareDownload(bare, url)); });
    const QString barePath = dir.filePath(QStringLiteral("bare"));
    const Figures baseFile = measure("bare QNetworkAccessManager, to a file",
                                     [&] { return QCoro::waitFor(bareDownloadToFile(bare, url, barePath)); });
    const Figures get = measure("AppHttpClient::get, in memory", [&] {
        const auto response = QCoro::waitFor(client.get(url));
        return response ? response->data.size() : qint64(-1);
    });
    const QString path = dir.filePath(QStringLiteral("profile"));
    const Figures file = measure("AppHttpClient::download, to a file", [&] {
        const auto response = QCoro::waitFor(client.download(url, path));
        return response ? QFileInfo(path).size() : qint64(-1);
    });
    std::printf("time against bare: get %.2fx, download %.2fx\n", get.medianMs / base.medianMs,
                file.medianMs / baseFile.medianMs);
    return 0;
}
