#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>

class AppContainer;

// Where views hand the failures of the holders they show, each with the name of its source
// ("invitations", "purchase", ...). The window's one failure host follows `reported` and
// decides how each source's (type, message) reads; nothing here shows anything.
class FailureReports : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Failures)
    QML_SINGLETON
public:
    // No default constructor: QML would make its own singleton with it.
    explicit FailureReports(QObject *parent);
    static std::unique_ptr<FailureReports> create(AppContainer &container);
    static FailureReports *create(QQmlEngine *, QJSEngine *);  // the container's instance

    Q_INVOKABLE void report(const QString &source, const QString &errorType, const QString &errorMessage);

Q_SIGNALS:
    void reported(const QString &source, const QString &errorType, const QString &errorMessage);
};
