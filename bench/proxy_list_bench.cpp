// A groups message of 2,000 members: from the core's message as it arrives on the port (the
// JSON bytes) to the grid's model (parsing, mapping, sorting by delay, applying to the model),
// and a sort of that list alone; median of 51 runs.
#include "features/proxy/proxy_member_model.h"
#include "features/proxy/proxy_repository.h"
#include "singbox/ffi/core_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray message(int members, int round) {
    SingboxOutboundGroup group{"select", ProxyType::selector, "n0000", {}};
    for (int i = 0; i < members; ++i)
        group.items.append({QStringLiteral("n%1 \u00A7tag").arg(i, 4, 10, QChar('0')), ProxyType::vmess,
                            qint64(i % 7 ? 50 + (i * 37 + round) % 900 : 0)});
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    list.push_back(group.toJson());
    return QByteArray::fromStdString(list.dump());
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    constexpr int kMembers = 2000, kRounds = 51;
    ProxyMemberModel model;
    std::vector<double> applied, sorted;
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray bytes = message(kMembers, round);
        QElapsedTimer t;
        t.start();
        const auto groups = readJsonMessage<QList<SingboxOutboundGroup>>(bytes, SingboxOutboundGroup::listFromJson);
        if (!groups)
            return 1;
        auto entities = sortedGroups(ProxyRepositoryImpl::toEntities(*groups, true), ProxiesSort::delay);
        model.setGroup(entities.first());
        applied.push_back(t.nsecsElapsed() / 1e6);

        const auto members = entities.first().items;
        t.restart();
        const auto byName = sortedMembers(members, ProxiesSort::name);
        sorted.push_back(t.nsecsElapsed() / 1e6);
        if (byName.size() != kMembers)
            return 1;
    }
    std::printf("groups message of %d members from the core's bytes to the grid's model (parse, map, sort by delay, apply): "
                "median %.2f ms\n", kMembers, median(applied));
    std::printf("sort of %d members by name: median %.2f ms\n", kMembers, median(sorted));
    return 0;
}
