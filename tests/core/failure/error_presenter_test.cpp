#include "core/failure/error_presenter.h"
#include "panel/account/account_failure.h"
#include "panel/domain/domain_failure.h"
#include "panel/order/order_failure.h"
#include "panel/plan/plan_failure.h"
#include "panel/user/user_failure.h"

#include <gtest/gtest.h>

namespace {

const Translations &en() {
    static const Translations t = Translations::build(AppLocale::en);
    return t;
}
const Translations &zh() {
    static const Translations t = Translations::build(AppLocale::zhCn);
    return t;
}

using Pair = PresentationPair;
const std::optional<QString> none;

ErrorObject receiveTimeout() { return ErrorObject(HttpError(HttpError::Kind::receiveTimeout, QStringLiteral("took too long"))); }

struct FamilyCase {
    const char *label;
    std::function<std::shared_ptr<const Failure>()> make;
    QString textForm;
    FailureMarker marker;
    Pair english;
    Pair chinese;
};

template <class F>
std::function<std::shared_ptr<const Failure>()> make(F failure) {
    return [failure] { return failure.clone(); };
}

TEST(ErrorPresenter, PanelFamiliesPresentTheirPairInBothLanguages) {
    const std::vector<FamilyCase> cases = {
        {"user unexpected", make(UserFailure(UserUnexpectedFailure())), "UserFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected, {"Unexpected Error", none}, {"意外错误", none}},
        {"user message", make(UserFailure(UserExceptionError("Email taken"))), "UserFailure.error(message: Email taken)",
         FailureMarker::expectedMeasured, {"Unexpected Error", "Email taken"}, {"意外错误", "Email taken"}},
        {"account unexpected", make(AccountFailure(AccountUnexpectedFailure())), "AccountFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected, {"Unexpected Error", none}, {"意外错误", none}},
        {"account message", make(AccountFailure(AccountExceptionError("Token expired"))), "AccountFailure.error(message: Token expired)",
         FailureMarker::expectedMeasured, {"Unexpected Error", "Token expired"}, {"意外错误", "Token expired"}},
        {"domain unexpected", make(DomainFailure(DomainUnexpectedFailure())), "DomainFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected, {"Unexpected Error", none}, {"意外错误", none}},
        {"domain message", make(DomainFailure(DomainExceptionError(QStringLiteral("No domain")))), "DomainFailure.error(message: No domain)",
         FailureMarker::expectedMeasured, {"Unexpected Error", "No domain"}, {"意外错误", "No domain"}},
        {"domain without message", make(DomainFailure(DomainExceptionError())), "DomainFailure.error(message: null)",
         FailureMarker::expectedMeasured, {"Unexpected Error", none}, {"意外错误", none}},
        {"plan unexpected", make(PlanFailure(PlanUnexpectedFailure())), "PlanFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected, {"Unexpected Error", none}, {"意外错误", none}},
        {"plan message", make(PlanFailure(PlanExceptionError("Sold out"))), "PlanFailure.error(message: Sold out)",
         FailureMarker::expectedMeasured, {"Unexpected Error", "Sold out"}, {"意外错误", "Sold out"}},
        {"order unexpected", make(OrderFailure(OrderUnexpectedFailure())), "OrderFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected, {"Unexpected Error", none}, {"意外错误", none}},
        {"order message", make(OrderFailure(OrderError("Unpaid order exists"))), "OrderFailure.error(message: Unpaid order exists)",
         FailureMarker::expectedMeasured, {"Unexpected Error", "Unpaid order exists"}, {"意外错误", "Unpaid order exists"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto failure = c.make();
        EXPECT_EQ(failure->toString(), c.textForm);
        EXPECT_EQ(failure->marker(), c.marker);
        EXPECT_EQ(ErrorPresenter(en()).errorToPair(*failure), c.english);
        EXPECT_EQ(ErrorPresenter(zh()).errorToPair(*failure), c.chinese);
        EXPECT_EQ(ErrorPresenter(en()).errorToPair(ErrorObject(*failure)), c.english);
    }
}

TEST(ErrorPresenter, UnexpectedFailurePresentsTheErrorItWraps) {
    const UserFailure once{UserUnexpectedFailure(receiveTimeout())};
    const OrderFailure twice{OrderUnexpectedFailure(ErrorObject(once), QStringLiteral("#0 main"))};
    for (const Failure *f : {static_cast<const Failure *>(&once), static_cast<const Failure *>(&twice)}) {
        EXPECT_EQ(ErrorPresenter(en()).errorToPair(*f), (Pair{"Connection Timeout", none}));
        EXPECT_EQ(ErrorPresenter(zh()).errorToPair(*f), (Pair{"连接超时", none}));
    }
    EXPECT_EQ(twice.toString(),
              "OrderFailure.unexpected(error: UserFailure.unexpected(error: HttpError [receiveTimeout]: took too long, "
              "stackTrace: null), stackTrace: #0 main)");

    const PlanFailure coreText(PlanUnexpectedFailure(ErrorObject(QStringLiteral("start service: bind: address in use"))));
    EXPECT_EQ(ErrorPresenter(en()).errorToPair(coreText), (Pair{"Unexpected Error", "start service: bind: address in use"}));
    EXPECT_EQ(ErrorPresenter(zh()).errorToPair(coreText), (Pair{"意外错误", "start service: bind: address in use"}));
}

TEST(ErrorPresenter, ErrorThatIsNoFailurePresentsAsUnexpectedWithItsText) {
    const ErrorObject plain(QStringLiteral("FormatException: bad input"));
    EXPECT_EQ(ErrorPresenter(en()).errorToPair(plain), (Pair{"Unexpected Error", "FormatException: bad input"}));
    EXPECT_EQ(ErrorPresenter(zh()).errorToPair(plain), (Pair{"意外错误", "FormatException: bad input"}));
}

TEST(ErrorPresenter, HttpErrorsPresentByKind) {
    using K = HttpError::Kind;
    const std::optional<QString> msg = QStringLiteral("status 502");
    const struct {
        K kind;
        Pair english;
        Pair chinese;
    } cases[] = {
        {K::connectionTimeout, {"Connection Timeout", none}, {"连接超时", none}},
        {K::sendTimeout, {"Connection Timeout", none}, {"连接超时", none}},
        {K::receiveTimeout, {"Connection Timeout", none}, {"连接超时", none}},
        {K::badCertificate, {"Bad Certificate", msg}, {"证书无效", msg}},
        {K::badResponse, {"Bad Response", msg}, {"错误响应", msg}},
        {K::connectionError, {"Connection Error", msg}, {"连接错误", msg}},
        {K::cancel, {"Unexpected Connection Error", msg}, {"意外连接错误", msg}},
        {K::unknown, {"Unexpected Connection Error", msg}, {"意外连接错误", msg}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(memberName(c.kind).toStdString());
        const ErrorObject error(HttpError(c.kind, msg));
        EXPECT_EQ(ErrorPresenter(en()).errorToPair(error), c.english);
        EXPECT_EQ(ErrorPresenter(zh()).errorToPair(error), c.chinese);
    }
    EXPECT_EQ(ErrorPresenter(en()).presentShortError(ErrorObject(HttpError(K::badResponse, msg))), "Bad Response");
    EXPECT_EQ(ErrorPresenter(zh()).presentShortError(ErrorObject(HttpError(K::badResponse, msg))), "错误响应");
}

TEST(ErrorPresenter, PresentErrorWithActionMovesTheHeadlineIntoTheMessage) {
    const ErrorPresenter p(en());
    EXPECT_EQ(p.presentError(receiveTimeout(), QStringLiteral("Failed to Add Profile")),
              (Pair{"Failed to Add Profile", "Connection Timeout"}));
    EXPECT_EQ(p.presentError(ErrorObject(QStringLiteral("boom")), QStringLiteral("Failed to Add Profile")),
              (Pair{"Failed to Add Profile", "Unexpected Error\nboom"}));
    EXPECT_EQ(p.presentError(ErrorObject(QStringLiteral("boom"))), (Pair{"Unexpected Error", "boom"}));
}

TEST(ErrorPresenter, NetworkErrorTextsCarryNoUserInfoOrQuery) {
    const HttpError error(HttpError::Kind::badResponse,
                          QStringLiteral("Error transferring https://joe:s3cret@sub.example.com:8443/api/v1/client?token=abc#x "
                                         "- server replied: Forbidden (see http://example.org/help?id=1)"));
    EXPECT_EQ(error.message(), QStringLiteral("Error transferring https://sub.example.com:8443/api/v1/client - server "
                                              "replied: Forbidden (see http://example.org/help)"));
    EXPECT_FALSE(ErrorPresenter(en()).errorToPair(ErrorObject(error)).message->contains("s3cret"));
    EXPECT_FALSE(ErrorObject(error).toString().contains("token=abc"));
}

TEST(Failure, CasesAreValuesComparedByTheirFields) {
    EXPECT_EQ(UserFailure(UserExceptionError("a")), UserFailure(UserExceptionError("a")));
    EXPECT_FALSE(UserFailure(UserExceptionError("a")) == UserFailure(UserExceptionError("b")));
    EXPECT_FALSE(UserFailure(UserExceptionError("a")) == UserFailure(UserUnexpectedFailure()));
    // The wrapped error is compared deeply, across families too.
    const auto wrap = [](const Failure &inner) { return AccountFailure(AccountUnexpectedFailure(ErrorObject(inner))); };
    EXPECT_EQ(wrap(PlanFailure(PlanExceptionError("x"))), wrap(PlanFailure(PlanExceptionError("x"))));
    EXPECT_FALSE(wrap(PlanFailure(PlanExceptionError("x"))) == wrap(OrderFailure(OrderError("x"))));
    EXPECT_TRUE(UserFailure(UserUnexpectedFailure()).asUnexpected());
    EXPECT_FALSE(UserFailure(UserExceptionError("a")).asUnexpected());
}

TEST(Failure, FamilyBuildsItsUnexpectedCaseFromAnErrorOrAText) {
    EXPECT_EQ(UserFailure::unexpected(QStringLiteral("disk full")),
              UserFailure(UserUnexpectedFailure(ErrorObject(QStringLiteral("disk full")))));
    EXPECT_EQ(OrderFailure::unexpected(receiveTimeout(), QStringLiteral("#0 main")).toString(),
              "OrderFailure.unexpected(error: HttpError [receiveTimeout]: took too long, stackTrace: #0 main)");
}

}  // namespace
