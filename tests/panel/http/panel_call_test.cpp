// The one panel call: every way an answer can go, as the family's cases.

#include "panel/http/panel_call.h"
#include "panel/domain/socks_repository.h"
#include "panel/plan/plan_failure.h"
#include "panel/user/token_entity.h"
#include "panel/panel_fixture.h"

#include <QCoroTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Reply = LocalHttpServer::Reply;

QCoro::Task<APIResponse> answered(APIResponse response) { co_return response; }

QCoro::Task<APIResponse> thrown(std::string why) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error(why);
}

QCoro::Task<QString> failingStep(nlohmann::json) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("the record could not be kept");
}

}  // namespace

// Data read by the record's reader; an error answer or a refused gate is the message case;
// a reply that is no JSON object, data of another shape or a failed step of the reader is
// the unexpected case; nothing is thrown. The same whether the reply is small or large (read
// off the window's thread), and whether the reader runs on the window's thread or off it.
TEST(PanelCall, AnswersEveryOutcomeAsTheFamilysCase) {
    struct Case {
        const char *name;
        std::optional<Reply> reply;  // none: signed out, so nothing is sent
        bool failingReader;
        QString expected;  // the value, or the failure's text form (its start)
    };
    const std::vector<Case> cases{
        {"record", Reply{200, R"({"data":{"token":"t","is_admin":0,"auth_data":"abc"}})"}, false, "abc"},
        {"error answer", Reply{500, R"({"message":"订阅计划不存在"})"}, false, "PlanFailure.error(message: 订阅计划不存在)"},
        {"signed out", std::nullopt, false, "PlanFailure.error(message: "},
        {"html page", Reply{200, "<html></html>"}, false, "PlanFailure.unexpected("},
        {"data not an object", Reply{200, R"({"data":[1]})"}, false, "PlanFailure.unexpected("},
        {"member missing", Reply{200, R"({"data":{"token":"t"}})"}, false, "PlanFailure.unexpected("},
        {"reader step fails", Reply{200, R"({"data":{}})"}, true, "PlanFailure.unexpected(error: the record could not be kept"},
    };
    const auto readToken = [](const nlohmann::json &data) { return panelRecord<TokenEntity>(data).authData; };
    for (const auto &c : cases) {
        for (const bool large : {false, true}) {
            for (const bool offTheThread : {false, true}) {
                if (c.failingReader && offTheThread)
                    continue;
                SCOPED_TRACE(testing::Message() << c.name << (large ? ", large" : "") << (offTheThread ? ", read off the thread" : ""));
                PanelFixture f;
                if (c.reply) {
                    Reply reply = *c.reply;
                    if (large)  // white space after the value is no part of it
                        reply.body += QByteArray(ApiProvider::kParseOnThreadBytes, ' ');
                    f.server.reply("/api/v1/user/info", reply);
                    f.auth().login(QStringLiteral("tok"));
                }
                const BaseRequest request(QStringLiteral("/api/v1/user/info"), HttpMethod::GET);
                ApiProvider &api = f.container.get<ApiProvider>();
                QThread *readOn = nullptr;
                Result<QString, PlanFailure> result =
                    c.failingReader ? runTask(panelCall<QString, PlanFailure>(api, request, failingStep))
                    : offTheThread  ? runTask(panelCall<QString, PlanFailure>(api, request, offThread([&](const nlohmann::json &data) {
                                                                                 readOn = QThread::currentThread();
                                                                                 return readToken(data);
                                                                             })))
                                    : runTask(panelCall<QString, PlanFailure>(api, request, readToken));
                if (result)
                    EXPECT_EQ(*result, c.expected);
                else
                    EXPECT_TRUE(result.error().toString().startsWith(c.expected)) << result.error().toString().toStdString();
                EXPECT_EQ(f.server.hits("/api/v1/user/info"), c.reply ? 1 : 0);
                if (offTheThread && result)
                    EXPECT_TRUE(readOn && readOn != QThread::currentThread());
            }
        }
    }
}

// A call whose data nobody reads succeeds on any success answer; a family whose every failure
// is its unexpected case gets the message case wrapped, its text kept for the user.
TEST(PanelCall, VoidCallsAndUnexpectedOnlyFamilies) {
    PanelFixture f;
    f.auth().login(QStringLiteral("tok"));
    f.server.reply("/api/v1/user/info", Reply{200, R"({"data":true})"});
    const BaseRequest request(QStringLiteral("/api/v1/user/info"), HttpMethod::GET);
    EXPECT_TRUE(runTask(panelCall<void, PlanFailure>(f.container.get<ApiProvider>(), request, ignorePanelData)));

    const Result<void, PlanFailure> refused = failure(PlanFailure(PlanExceptionError(QStringLiteral("no"))));
    const Result<void, PlanFailure> wrapped = unexpectedOnly(refused);
    ASSERT_FALSE(wrapped);
    EXPECT_TRUE(wrapped.error().as<PlanUnexpectedFailure>());
    EXPECT_TRUE(wrapped.error().toString().startsWith("PlanFailure.unexpected(error: PlanFailure.error(message: no)"))
        << wrapped.error().toString().toStdString();
    const Result<void, PlanFailure> plain;
    EXPECT_TRUE(unexpectedOnly(plain));
}

// A download outside the panel's calls (the bootstrap document): every failure is the
// unexpected case carrying the client's own text, whether the client answered an error,
// threw, or answered data that is no text.
TEST(PanelCall, UnexpectedOnlyCallsCarryTheClientsText) {
    struct Case {
        const char *name;
        std::function<QCoro::Task<APIResponse>()> sending;
        QString expected;  // the value, or the failure's text form
    };
    const std::vector<Case> cases{
        {"text", [] { return answered(APISuccess{"doc"}); }, "doc"},
        {"error answer", [] { return answered(APIError{QStringLiteral("the server answered status 502")}); },
         "DomainFailure.unexpected(error: the server answered status 502, stackTrace: null)"},
        {"thrown", [] { return thrown("Failed to load base64"); },
         "DomainFailure.unexpected(error: Failed to load base64, stackTrace: null)"},
        {"not a text", [] { return answered(APISuccess{5}); },
         "DomainFailure.unexpected(error: the document is not a text, stackTrace: null)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QString, DomainFailure> result =
            runTask(unexpectedOnlyCall<QString, DomainFailure>(c.sending(), SocksRepositoryImpl::documentText));
        EXPECT_EQ(result ? *result : result.error().toString(), c.expected);
    }

    // The repository over a real download.
    PanelFixture f;
    f.server.reply("/doc", Reply{200, QByteArray("document").toBase64()});
    f.server.reply("/missing", Reply{404, "gone"});
    SocksRepositoryImpl socks(f.api());
    EXPECT_EQ(*runTask(socks.getBase64DataFromUrl(f.server.url(QStringLiteral("/doc")).toString())), "document");
    const Result<QString, DomainFailure> missing = runTask(socks.getBase64DataFromUrl(f.server.url(QStringLiteral("/missing")).toString()));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().toString(), "DomainFailure.unexpected(error: Failed to load base64, stackTrace: null)");
}
