/*
 * Flattens a panel answer into either its data or its error text: `send` makes the request and
 * passes its task to `dataOf`, which awaits and unpacks it.
 */
#include "panel/http/panel_call.h"

#include "panel/http/api_provider.h"

#include "core/utils/json_read.h"

QCoro::Task<std::variant<nlohmann::json, QString>> panel_call_detail::dataOf(QCoro::Task<APIResponse> sending) {
    APIResponse response = co_await std::move(sending);
    if (const APIError *error = response.error())
        co_return error->errorMessage;
    // Moved out rather than copied, as the data may be large.
    co_return std::move(response.success()->value);
}

QCoro::Task<std::variant<nlohmann::json, QString>> panel_call_detail::send(ApiProvider &api, BaseRequest request) {
    return dataOf(api.request(std::move(request)));
}

const nlohmann::json &panelObject(const nlohmann::json &data) { return json_read::object(data, "the panel's data"); }
