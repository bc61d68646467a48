/*
 * Fetches the bootstrap document through the panel's API and hands its text on as a Result.
 */
#include "panel/domain/socks_repository.h"

#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"

#include "core/container/app_container.h"

#include <stdexcept>

std::unique_ptr<SocksRepository> SocksRepository::create(AppContainer &container) {
    return std::make_unique<SocksRepositoryImpl>(container.get<ApiProvider>());
}

// Tests the kind first, since get on a non-text would throw the JSON library's own error instead
// of this message.
QString SocksRepositoryImpl::documentText(const nlohmann::json &data) {
    if (!data.is_string())
        throw std::runtime_error("the document is not a text");
    return QString::fromStdString(data.get<std::string>());
}

QCoro::Task<Result<QString, DomainFailure>> SocksRepositoryImpl::getBase64DataFromUrl(QString url) {
    return unexpectedOnlyCall<QString, DomainFailure>(m_api.getBase64FromUrl(std::move(url)), documentText);
}
