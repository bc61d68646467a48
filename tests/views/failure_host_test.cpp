// The window's one failure host: what each source's failure reads as, a holder's failure
// handed over by a page, the profile adder's failure with a message in a dialog, and a
// refused address as the error toast.

#include "panel/domain_notifier_fixture.h"

#include "core/localization/translations_provider.h"
#include "core/utils/uri_utils.h"
#include "core/widget/custom_toast.h"
#include "core/widget/failure_reports.h"
#include "support/async.h"
#include "support/shown_view.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// The steps run in one fixed order because they share one toast list: each reads the count first,
// and that count is also the index its new toast will take.
TEST(FailureHost, ShowsEachSourcesFailureAsItsScreenReadsIt) {
    DomainNotifierFixture f;
    ToastOverlay &toasts = f.container.get<ToastOverlay>();
    // The result is dropped; the call stands here for its effect on the container, before the view
    // loads.
    f.container.get<TranslationsProvider>();
    FailureReports &failures = f.container.get<FailureReports>();
    AppContainer::setRoot(&f.container);
    // Declared after the fixture, so it runs before the container is destroyed, also when an
    // ASSERT returns early, and the root never points at a dead container.
    const auto unroot = qScopeGuard([] { AppContainer::setRoot(nullptr); });
    {
        // The view lives only in this inner block; its end takes the failure host away while the
        // container and the toasts stay for the last checks.
        ShownView host(R"(
import QtQuick
import Varcel
Item {
    width: 600; height: 400
    FailureHost {}
    // A holder's failure, handed over as a page hands it.
    QtObject { id: holder; objectName: "holder"; signal failed(string errorType, string errorMessage) }
    FailureSource { target: holder; name: "invitations" }
})");

        struct Case {
            const char *source;
            const char *type;
            const char *message;
            const char *shown;
        };
        // Sources differ in what they show: emergency joins type and message with a line break,
        // most show the message alone and fall back to the type when it is empty, proxySelection
        // keeps the type, and signUpSignIn shows a fixed text instead of either.
        const std::vector<Case> cases{
            {"emergency", "Failed", "no route profile", "Failed\nno route profile"},
            {"emergency", "Failed", "", "Failed"},
            {"launchAtLogin", "Failed", "not allowed", "not allowed"},
            {"launchAtLogin", "Failed", "", "Failed"},
            {"proxySelection", "Unexpected Error", "refused by the core", "Unexpected Error"},
            {"addProfile", "Invalid URL", "", "Invalid URL"},
            {"intro", "Failed", "disk full", "disk full"},
            {"invitations", "Failed", "amount too low", "amount too low"},
            {"purchase", "Failed", "only unpaid orders", "only unpaid orders"},
            {"signIn", "Failed", "wrong password", "wrong password"},
            {"signUp", "", "e-mail taken", "e-mail taken"},
            {"signUpSignIn", "Failed", "wrong password", "Login failed"},
            {"reset", "", "code expired", "code expired"},
            {"passwordChange", "Failed", "old password wrong", "old password wrong"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.source) + " / " + c.message);
            const int before = toasts.count();
            failures.report(QString::fromLatin1(c.source), QString::fromLatin1(c.type), QString::fromLatin1(c.message));
            // Fatal, since toastAt below needs the entry: with 3 toasts before, the count must be
            // 4 and the new one sits at index 3.
            ASSERT_EQ(toasts.count(), before + 1);
            EXPECT_EQ(toasts.toastAt(before), CustomToast::error(QString::fromLatin1(c.shown)));
        }

        // Through a page's FailureSource.
        const int handed = toasts.count();
        // The signal is declared in QML, so it is emitted by name; on the same thread its handlers
        // run before the call returns, and no wait is needed.
        QMetaObject::invokeMethod(host.find("holder"), "failed", Q_ARG(QString, QStringLiteral("Failed")),
                                  Q_ARG(QString, QStringLiteral("not enough commission")));
        ASSERT_EQ(toasts.count(), handed + 1);
        EXPECT_EQ(toasts.toastAt(handed), CustomToast::error(QStringLiteral("not enough commission")));

        // The adder's failure with a message: a dialog with both, no toast.
        const int before = toasts.count();
        // The same source with an empty message gave a toast in the table above; the message is
        // what selects the dialog.
        failures.report(QStringLiteral("addProfile"), QStringLiteral("Failed to Add Profile"), QStringLiteral("Bad Response"));
        QObject *dialog = host.find("addProfileAlert");
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
        EXPECT_EQ(dialog->property("title").toString(), "Failed to Add Profile");
        EXPECT_EQ(dialog->property("message").toString(), "Bad Response");
        EXPECT_EQ(toasts.count(), before);

        // An address the opener refuses.
        EXPECT_EQ(UriUtils::launch(QStringLiteral("javascript:alert(1)"), UriUtils::webSchemes()), UriUtils::Launch::refused);
        ASSERT_EQ(toasts.count(), before + 1);
        EXPECT_EQ(toasts.toastAt(before), CustomToast::error(QStringLiteral("Invalid request, please retry.")));
    }
    // Without a window's host nothing shows.
    const int shownBefore = toasts.count();
    // The result stays the same without a host; only the toast is missing. The single count below
    // covers both this refusal and the report.
    EXPECT_EQ(UriUtils::launch(QStringLiteral("file:///etc/passwd"), UriUtils::webSchemes()), UriUtils::Launch::refused);
    failures.report(QStringLiteral("purchase"), QStringLiteral("Failed"), QStringLiteral("gone"));
    EXPECT_EQ(toasts.count(), shownBefore);
}
