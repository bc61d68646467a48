#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The fixed texts of the two terms pages, the same in every interface language. Each line
// that is not empty starts with 18 blanks and the text ends with a line break and 18 blanks.
class TermsText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The terms of service: the privacy text under the title line "服务条款".
    Q_PROPERTY(QString userTerms READ userTerms CONSTANT)
    // The privacy policy.
    Q_PROPERTY(QString serviceTerms READ serviceTerms CONSTANT)
public:
    using QObject::QObject;
    static QString userTerms();
    static QString serviceTerms();
};
