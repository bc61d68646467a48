/*
 * Implements the text checks behind the panel forms as stateless functions over UTF-16 text.
 */
#include "panel/utils/panel_validator.h"

#include "panel/utils/email_validator.h"

bool Validator::isValidEmail(const QString &text) {
    if (text.isNull() || text.size() < 4)
        return false;
    return EmailValidator::validate(text);
}

QString Validator::withoutInvisible(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    // A supplementary character is seen as two surrogates, whose category is not among those
    // listed, so both halves are kept.
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format &&
            category != QChar::Separator_Line && category != QChar::Separator_Paragraph)
            kept.append(c);
    }
    return kept;
}

#include "moc_panel_validator.cpp"
