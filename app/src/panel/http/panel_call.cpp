#include "panel/http/panel_call.h"

#include "panel/http/api_provider.h"

#include "core/utils/json_read.h"

QCoro::Task<std::variant<nlohmann::json, QString>> panel_call_detail::send(ApiProvider &api, BaseRequest request) {
    QCoro::Task<APIResponse> sent = api.request(std::move(request));
    APIResponse response = co_await std::move(sent);
    if (const APIError *error = response.error())
        co_return error->errorMessage;
    co_return std::move(response.success()->value);
}

const nlohmann::json &panelObject(const nlohmann::json &data) { return json_read::object(data, "the panel's data"); }
