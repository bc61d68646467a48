#include "panel/http/network_status.h"

#include <QNetworkInformation>

namespace {
class PlatformNetworkStatus : public NetworkStatus {
public:
    PlatformNetworkStatus() { QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability); }

    bool isDisconnected() const override {
        const QNetworkInformation *info = QNetworkInformation::instance();
        return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
    }
};
}  // namespace

std::unique_ptr<NetworkStatus> NetworkStatus::create(AppContainer &) { return std::make_unique<PlatformNetworkStatus>(); }
