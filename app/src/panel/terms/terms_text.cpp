/*
 * Assembles the two fixed terms texts from one shared list of lines, indents them and keeps each
 * result for the life of the program. policyLines() supplies the wording and indented() lays it
 * out; the two accessors differ only in the title line that userTerms() puts in front.
 */
#include "panel/terms/terms_text.h"

#include <QStringList>

namespace {

const QString kIndent(18, QLatin1Char(' '));

QStringList policyLines() {
    // Kept apart from the list because the last line repeats it eight times over.
    const QString purpose = QStringLiteral("我们仅会出于本政策所述的业务功能，收集和使用您的用户信息，收集用户信息的目的在于");
    return {
        QStringLiteral("本政策仅适用于Varcel的Varcel产品或服务。"),
        QStringLiteral("最近更新日期: 2024-01-01"),
        QString(),
        QStringLiteral("本政策将帮助您了解以下内容:"),
        QStringLiteral("一、我们如何收集和使用您的用户信息"),
        QStringLiteral("二、我们如何使用 Cookie 和同类技术"),
        QStringLiteral("三、我们如何共享、转让、公开披露您的用户信息"),
        QStringLiteral("四、我们如何保护您的用户信息"),
        QStringLiteral("五、您的权利"),
        QStringLiteral("六、我们如何处理儿童的个人信息"),
        QStringLiteral("七、您的用户信息如何储存及如何在全球范围转移"),
        QStringLiteral("八、本政策如何更新"),
        QStringLiteral("九、如何联系我们"),
        QString(),
        QStringLiteral("Varcel深知用户信息对您的重要性，并会尽全力保护您的用户信息安全可靠。我们致力于维持您对我们的信任，"
                       "恪守以下原则保护您的用户信息：权责一致原则、目的明确原则、选择同意原则、最少够用原则、确保安全原则、"
                       "主体参与原则、公开透明原则。同时，我们承诺将按业界成熟的安全标准，采取相应的安全保护措施来保护您的"
                       "用户信息。请在使用我们的产品或服务前，仔细阅读并了解本隐私政策。"),
        QString(),
        QStringLiteral("一、我们如何收集和使用您的用户信息"),
        QStringLiteral("(一)您使用我司产品或服务过程中我们收集和使用的信息") + purpose.repeated(8),
    };
}

QString indented(const QStringList &lines) {
    QStringList out;
    // Empty lines stay empty and do not become 18 blanks. The lines A, empty, B give indented A,
    // an empty line, indented B, then a line break and the closing blanks.
    for (const QString &line : lines)
        out << (line.isEmpty() ? line : kIndent + line);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n') + kIndent;
}

}  // namespace

QString TermsText::userTerms() {
    // Built on the first call, and C++ runs this initialisation once even with several threads;
    // later calls return a cheap, implicitly shared copy.
    static const QString text = indented(QStringList{QStringLiteral("服务条款")} + policyLines());
    return text;
}

QString TermsText::serviceTerms() {
    static const QString text = indented(policyLines());
    return text;
}

#include "moc_terms_text.cpp"
