#pragma once

#include "panel/domain/domain_failure.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <memory>

class ApiProvider;
class AppContainer;

// Fetches the operator's bootstrap document.
class SocksRepository {
public:
    virtual ~SocksRepository() = default;
    static std::unique_ptr<SocksRepository> create(AppContainer &container);

    // The document's decoded text. Every error on the way (transport, time-out, a status
    // other than 200, a body that is not Base64 of UTF-8 text) is the unexpected failure
    // wrapping it.
    virtual QCoro::Task<Result<QString, DomainFailure>> getBase64DataFromUrl(QString url) = 0;
};

class SocksRepositoryImpl : public SocksRepository {
public:
    explicit SocksRepositoryImpl(ApiProvider &api) : m_api(api) {}
    QCoro::Task<Result<QString, DomainFailure>> getBase64DataFromUrl(QString url) override;

    // The downloaded document's text; any other data is an error of the download.
    static QString documentText(const nlohmann::json &data);

private:
    ApiProvider &m_api;
};
