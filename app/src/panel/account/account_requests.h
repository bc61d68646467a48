#pragma once

#include "panel/http/base_request.h"

// The signed-in user's account record.
struct UserInfoRequest : BaseRequest {
    UserInfoRequest() : BaseRequest(QStringLiteral("/api/v1/user/info"), HttpMethod::GET, true) {}
};
