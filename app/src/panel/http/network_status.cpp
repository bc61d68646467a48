#include "panel/http/network_status.h"

#include <QNetworkInformation>

namespace {
// The platform's reachability, its backend loaded at the first question: loading it starts
// the system's network monitor (its own threads and bus connection), which a start that asks
// the panel nothing does without.
class PlatformNetworkStatus : public NetworkStatus {
public:
    bool isDisconnected() const override {
        if (!std::exchange(m_loaded, true))
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        const QNetworkInformation *info = QNetworkInformation::instance();
        return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
    }

private:
    mutable bool m_loaded = false;
};
}  // namespace

std::unique_ptr<NetworkStatus> NetworkStatus::create(AppContainer &) { return std::make_unique<PlatformNetworkStatus>(); }
