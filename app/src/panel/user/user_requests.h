#pragma once

#include "panel/http/base_request.h"

// The panel calls about the user's identity. Passwords travel in the JSON body only.

struct LoginRequest : BaseRequest {
    LoginRequest() : BaseRequest(QStringLiteral("/api/v1/passport/auth/login"), HttpMethod::POST, false) {}
};

struct RegisterRequest : BaseRequest {
    RegisterRequest() : BaseRequest(QStringLiteral("/api/v1/passport/auth/register"), HttpMethod::POST, false) {}
};

// The reset code proves the mailbox, like a password: the whole request stays in the body.
struct PassportAuthForgetRequest : BaseRequest {
    PassportAuthForgetRequest() : BaseRequest(QStringLiteral("/api/v1/passport/auth/forget"), HttpMethod::POST, false) {}
};

struct EmailRequest : BaseRequest {
    EmailRequest() : BaseRequest(QStringLiteral("/api/v1/passport/comm/sendEmailVerify"), HttpMethod::POST, false, true) {}
};

struct GustConfigRequest : BaseRequest {
    GustConfigRequest() : BaseRequest(QStringLiteral("/api/v1/guest/comm/config"), HttpMethod::GET, false) {}
};

struct UserConfigRequest : BaseRequest {
    UserConfigRequest() : BaseRequest(QStringLiteral("/api/v1/user/comm/config"), HttpMethod::GET, true) {}
};

struct UpdatePasswordRequest : BaseRequest {
    UpdatePasswordRequest() : BaseRequest(QStringLiteral("/api/v1/user/changePassword"), HttpMethod::POST, true, true) {
        bodyOnly = {QStringLiteral("old_password"), QStringLiteral("new_password")};
    }
};
