#pragma once

#include "panel/http/base_request.h"

// The panel calls of the invitation programme; all need the user's token.

struct UserInviteRequest : BaseRequest {
    UserInviteRequest() : BaseRequest(QStringLiteral("/api/v1/user/invite/fetch"), HttpMethod::GET, true) {}
};

struct UserInviteSaveRequest : BaseRequest {
    UserInviteSaveRequest() : BaseRequest(QStringLiteral("/api/v1/user/invite/save"), HttpMethod::GET, true) {}
};

// "pageSize" then "current" (from 1) in the query.
struct UserInviteDetailRequest : BaseRequest {
    UserInviteDetailRequest() : BaseRequest(QStringLiteral("/api/v1/user/invite/details"), HttpMethod::GET, true, true) {}
};

// "transfer_amount": fen, as a JSON number.
struct UserTransferRequest : BaseRequest {
    UserTransferRequest() : BaseRequest(QStringLiteral("/api/v1/user/transfer"), HttpMethod::POST, true) {}
};

// "withdraw_method" then "withdraw_account".
struct UserTicketWithdrawRequest : BaseRequest {
    UserTicketWithdrawRequest() : BaseRequest(QStringLiteral("/api/v1/user/ticket/withdraw"), HttpMethod::POST, true) {}
};
