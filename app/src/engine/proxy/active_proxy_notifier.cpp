#include "engine/proxy/active_proxy_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/haptic/haptic_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "engine/connection/connection_notifier.h"
#include "engine/connection/service_running.h"
#include "engine/proxy/proxy_repository.h"

using namespace std::chrono_literals;


#include "moc_active_proxy_notifier.cpp"
