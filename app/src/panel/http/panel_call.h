#pragma once

#include "panel/http/api_response.h"
#include "panel/http/base_request.h"

#include "core/async/background.h"
#include "core/failure/failure.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

class ApiProvider;

namespace panel_call_detail {
// The answer's data, or the panel's (or the panel client's) error text. Throws what the
// client throws.
QCoro::Task<std::variant<nlohmann::json, QString>> send(ApiProvider &api, BaseRequest request);

template <class X>
struct IsTask : std::false_type {};
template <class X>
struct IsTask<QCoro::Task<X>> : std::true_type {};
}  // namespace panel_call_detail

// A reader of the answer's data that touches nothing but the data (no holder, no cache, no
// translations): it runs off the window's thread, for answers that may be large.
template <class Read>
struct OffThreadReader {
    Read read;
};
template <class Read>
OffThreadReader<Read> offThread(Read read) {
    return {std::move(read)};
}

namespace panel_call_detail {
template <class X>
struct IsOffThread : std::false_type {};
template <class X>
struct IsOffThread<OffThreadReader<X>> : std::true_type {};
}  // namespace panel_call_detail

// The answer's data as a JSON object; anything else is a FormatError.
const nlohmann::json &panelObject(const nlohmann::json &data);

// The reader of a record from the answer's data (an object).
template <class R>
R panelRecord(const nlohmann::json &data) {
    return R::fromJson(panelObject(data));
}

namespace panel_call_detail {
// How an error answer reads: the family's message case with its text, or (for a fetch
// whose every failure is unexpected) the unexpected case carrying the text.
enum class ErrorAnswer { messageCase, unexpected };

// The answer's data, or the client's error text.
QCoro::Task<std::variant<nlohmann::json, QString>> dataOf(QCoro::Task<APIResponse> sending);

template <class T, class F, class Read>
QCoro::Task<Result<T, F>> call(QCoro::Task<std::variant<nlohmann::json, QString>> sending, Read read,
                               ErrorAnswer errorAnswer) {
    std::optional<ErrorObject> caught;
    try {
        std::variant<nlohmann::json, QString> answer = co_await std::move(sending);
        if (const QString *error = std::get_if<QString>(&answer)) {
            if (errorAnswer == ErrorAnswer::unexpected)
                co_return failure(F::unexpected(*error));
            co_return failure(F(typename F::MessageCase(*error)));
        }
        nlohmann::json &data = std::get<nlohmann::json>(answer);
        if constexpr (IsOffThread<Read>::value) {
            static_assert(!std::is_void_v<T>, "an answer read off the thread has a value");
            // The data goes along, and is let go of there too.
            QCoro::Task<T> reading = inBackground<T>(
                [held = std::make_shared<nlohmann::json>(std::move(data)), read = std::move(read.read)]() mutable {
                    const std::shared_ptr<nlohmann::json> data = std::move(held);
                    return read(std::as_const(*data));
                });
            T value = co_await std::move(reading);
            co_return value;
        } else {
            using Read0 = std::invoke_result_t<Read &, const nlohmann::json &>;
            if constexpr (IsTask<Read0>::value) {
                Read0 reading = read(std::as_const(data));
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(reading);
                    co_return Result<void, F>();
                } else {
                    T value = co_await std::move(reading);
                    co_return value;
                }
            } else if constexpr (std::is_void_v<T>) {
                read(std::as_const(data));
                co_return Result<void, F>();
            } else {
                co_return read(std::as_const(data));
            }
        }
    } catch (...) {
        caught = ErrorObject::fromCurrentException();
    }
    co_return failure(F::unexpected(*caught));
}
}  // namespace panel_call_detail

// The one way to call the panel: sends `request` through the panel client and reads the
// answer's data with `read` (data -> T, or data -> QCoro::Task<T>, or nothing for void, or
// offThread(data -> T)).
// An error answer is the family's message case with its text; anything thrown (a reply of
// the wrong shape, a record that does not read, a failed step of the reader) is the
// family's unexpected case.
template <class T, class F, class Read>
QCoro::Task<Result<T, F>> panelCall(ApiProvider &api, BaseRequest request, Read read) {
    return panel_call_detail::call<T, F>(panel_call_detail::send(api, std::move(request)), std::move(read),
                                         panel_call_detail::ErrorAnswer::messageCase);
}

// The same for an answer of the panel client that is no panel call (`sending`, as the
// bootstrap document's download), for a family whose every failure is its unexpected case:
// an error answer, or anything the client or `read` throws, is that case carrying the
// client's own text.
template <class T, class F, class Read>
QCoro::Task<Result<T, F>> unexpectedOnlyCall(QCoro::Task<APIResponse> sending, Read read) {
    return panel_call_detail::call<T, F>(panel_call_detail::dataOf(std::move(sending)), std::move(read),
                                         panel_call_detail::ErrorAnswer::unexpected);
}

// A call whose data nobody reads.
inline void ignorePanelData(const nlohmann::json &) {}

// A record read from the panel, answered once `step(record)` (a QCoro::Task<void>) has kept
// it, or completed it in place from what the client holds; what the step throws is the
// family's unexpected case. A failure passes unchanged.
template <class T, class F, class Step>
QCoro::Task<Result<T, F>> withStep(Result<T, F> record, Step step) {
    if (!record)
        co_return record;
    std::optional<ErrorObject> caught;
    try {
        QCoro::Task<void> stepping = step(*record);
        co_await std::move(stepping);
    } catch (...) {
        caught = ErrorObject::fromCurrentException();
    }
    if (caught)
        co_return failure(F::unexpected(*caught));
    co_return record;
}

// For the families whose every failure is their unexpected case: a message case becomes
// the unexpected case carrying it.
template <class T, class F>
Result<T, F> unexpectedOnly(Result<T, F> result) {
    if (result || result.error().isUnexpected())
        return result;
    return failure(F::unexpected(ErrorObject(result.error())));
}
