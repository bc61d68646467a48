#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <variant>

// The reply's data ("data", or the whole reply when it has none or null).
struct APISuccess {
    nlohmann::json value;
    bool operator==(const APISuccess &) const = default;
};

// A text for the user.
struct APIError {
    QString errorMessage;
    bool operator==(const APIError &) const = default;
};

// What every panel call answers: never an HTTP status or a transport failure as an error.
class APIResponse {
public:
    APIResponse(APISuccess success) : m_value(std::move(success)) {}
    APIResponse(APIError error) : m_value(std::move(error)) {}

    bool isSuccess() const { return std::holds_alternative<APISuccess>(m_value); }
    const APISuccess *success() const { return std::get_if<APISuccess>(&m_value); }
    APISuccess *success() { return std::get_if<APISuccess>(&m_value); }
    const APIError *error() const { return std::get_if<APIError>(&m_value); }

    // "APIResponse<dynamic>.success(value: {...})", "APIResponse<dynamic>.error(errorMessage: ...)"
    QString toString() const;
    bool operator==(const APIResponse &) const = default;

private:
    std::variant<APISuccess, APIError> m_value;
};
