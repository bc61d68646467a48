#pragma once

#include <QString>
#include <optional>

// An error of the application's HTTP client, by kind. Its message never carries a URL's
// user information, query or fragment: those are cut when the error is made.
class HttpError {
public:
    enum class Kind { connectionTimeout, sendTimeout, receiveTimeout, badCertificate, badResponse, connectionError, cancel, unknown };

    explicit HttpError(Kind kind, std::optional<QString> message = std::nullopt, std::optional<int> statusCode = std::nullopt);

    Kind kind() const { return m_kind; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<int> &statusCode() const { return m_statusCode; }

    // "HttpError [badResponse]: message"
    QString toString() const;
    bool operator==(const HttpError &) const = default;

    // Removes user information, query and fragment from every URL in the text.
    static QString stripUrlSecrets(const QString &text);

private:
    Kind m_kind;
    std::optional<QString> m_message;
    std::optional<int> m_statusCode;
};

QString memberName(HttpError::Kind kind);
