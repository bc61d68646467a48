// A groups message of 2,000 members through the proxies grid, with the grid attached as the
// proxies screen shows it (its delegates are the real tiles; offscreen, software scene graph):
//   bench_proxy_list [rounds]
// Each round the members' delays change, so the order by delay (the default) changes. The
// message is read off the UI thread, as the client does; on the UI thread the list is mapped,
// sorted by delay and applied to the grid's model, and the time runs to the frame that shows
// it. Two ways of applying are run interleaved: the model's own (rows moved, tiles kept) and a
// reset of the model (every visible tile made again), as the model did before. Target: under
// 16 ms from the message to its frame on the UI thread (PASS/MISS on the median).
#include "core/async/background.h"
#include "engine/proxy/proxy_member_model.h"
#include "engine/proxy/proxy_repository.h"
#include "core/singbox/ffi/core_text.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "qml_modules.h"

namespace {
constexpr double kFrameTargetMs = 16;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray message(int members, int round) {
    SingboxOutboundGroup group{"select", ProxyType::urltest, "n0000", {}};
    for (int i = 0; i < members; ++i)
        group.items.append({QStringLiteral("n%1 \u00A7tag").arg(i, 4, 10, QChar('0')), ProxyType::vmess,
                            qint64(i % 7 ? 50 + (i * 37 + round * 101) % 900 : 0)});
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    list.push_back(group.toJson());
    return QByteArray::fromStdString(list.dump());
}

// The proxies screen's grid (ProxyGroupBody.qml) over the model, with its tiles.
const char *const kGrid = R"(
import QtQuick
import QtQuick.Controls
import Varcel
GridView {
    id: view
    property QtObject members
    readonly property int columns: Math.max(1, Math.floor(width / 268))
    cellWidth: width / columns
    cellHeight: 68
    model: members
    delegate: ProxyCell {
        width: view.cellWidth
        height: view.cellHeight
    }
})";
}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(3, atoi(argv[1])) : 41;
    constexpr int kMembers = 2000;
    registerQmlModules();

    ProxyMemberModel model;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(view.engine());
    component.setData(kGrid, QUrl(QStringLiteral("bench_grid.qml")));
    auto *grid = qobject_cast<QQuickItem *>(component.create());
    if (!grid) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    grid->setProperty("members", QVariant::fromValue<QObject *>(&model));
    view.setContent(QUrl(), &component, grid);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(860, 540);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 2;

    std::vector<double> decoded, moved, reset, mapped, applied;
    for (int round = 0; round < rounds; ++round) {
        // Interleaved: even rounds the model's own way first, odd rounds the reset first.
        for (int pass = 0; pass < 2; ++pass) {
            const bool resetting = (pass == 0) == (round % 2 == 1);
            const QByteArray bytes = message(kMembers, 2 * round + pass);
            QElapsedTimer t;
            t.start();
            const std::function<Result<QList<SingboxOutboundGroup>, QString>()> read = [bytes] {
                return readJsonMessage<QList<SingboxOutboundGroup>>(bytes, SingboxOutboundGroup::listFromJson);
            };
            std::optional<Result<QList<SingboxOutboundGroup>, QString>> groups;
            auto reading = [&]() -> QCoro::Task<void> { groups = co_await inBackground(read); }();
            while (!groups)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!*groups)
                return 1;
            decoded.push_back(t.nsecsElapsed() / 1e6);

            bool drawn = false;
            const auto frame = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { drawn = true; });
            t.restart();
            auto entities = sortedGroups(ProxyRepositoryImpl::toEntities(**groups, true), ProxiesSort::delay);
            const double mappedMs = t.nsecsElapsed() / 1e6;
            if (resetting)
                model.setGroup(std::nullopt);
            model.setGroup(entities.first());
            const double appliedMs = t.nsecsElapsed() / 1e6;
            view.update();
            while (!drawn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            (resetting ? reset : moved).push_back(t.nsecsElapsed() / 1e6);
            if (!resetting) {
                mapped.push_back(mappedMs);
                applied.push_back(appliedMs - mappedMs);
            }
            QObject::disconnect(frame);
        }
    }
    const double movedMs = median(moved), resetMs = median(reset);
    std::printf("groups message of %d members, read off the UI thread: median %.2f ms\n", kMembers, median(decoded));
    std::printf("on the UI thread, map + sort by delay + apply to the attached grid + frame (median of %d, interleaved):\n"
                "  rows moved, tiles kept: %.2f ms   model reset (before): %.2f ms   ratio %.2f\n",
                rounds, movedMs, resetMs, movedMs / resetMs);
    std::printf("  of the rows moved: map + sort %.2f ms, apply to the model %.2f ms, the rest to the frame\n",
                median(mapped), median(applied));
    std::printf("target: under %.0f ms from the message to its frame: %s\n", kFrameTargetMs,
                movedMs < kFrameTargetMs ? "PASS" : "MISS");
    return 0;
}
