#include "panel/domain/socks_repository.h"

#include "panel/http/api_provider.h"

#include "core/container/app_container.h"

std::unique_ptr<SocksRepository> SocksRepository::create(AppContainer &container) {
    return std::make_unique<SocksRepositoryImpl>(container.get<ApiProvider>());
}

QCoro::Task<Result<QString, DomainFailure>> SocksRepositoryImpl::getBase64DataFromUrl(QString url) {
    std::optional<APIResponse> response;
    try {
        response.emplace(co_await m_api.getBase64FromUrl(std::move(url)));
    } catch (...) {
        co_return failure(DomainFailure::unexpected(ErrorObject::fromCurrentException()));
    }
    if (const APISuccess *success = response->success(); success && success->value.is_string())
        co_return QString::fromStdString(success->value.get<std::string>());
    const QString why = response->error() ? response->error()->errorMessage : QStringLiteral("the document is not a text");
    co_return failure(DomainFailure::unexpected(why));
}
