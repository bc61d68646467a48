#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

class AppContainer;

// The kind of a toast, in this order.
class AlertTypes {
    Q_GADGET
public:
    enum class AlertType { info, error, success };
    Q_ENUM(AlertType)
};
using AlertType = AlertTypes::AlertType;
QString textForm(AlertType type);  // "AlertType.info"

// A transient message; its form fixes the kind and how long it stays.
struct CustomToast {
    QString message;
    AlertType type = AlertType::info;
    std::chrono::milliseconds duration{3000};

    static CustomToast info(QString message) { return {std::move(message), AlertType::info, std::chrono::seconds(3)}; }
    static CustomToast error(QString message) { return {std::move(message), AlertType::error, std::chrono::seconds(5)}; }
    static CustomToast success(QString message) { return {std::move(message), AlertType::success, std::chrono::seconds(3)}; }

    bool operator==(const CustomToast &) const = default;
};

// The window's toast overlay: the toasts on screen, oldest first. Each closes by itself
// after its duration or when the user closes it; several may show at once. Views show
// toasts through the QML singleton Toasts.
class ToastOverlay : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Where the pages start from the window's left edge: toasts stack at the bottom-left
    // corner of the page area, clear of a navigation rail beside it (0: the window's corner).
    Q_PROPERTY(qreal leftInset MEMBER m_leftInset NOTIFY leftInsetChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRole, TypeRole, DurationRole };

    // No default constructor: QML would make its own singleton with it (see qmlSingleton).
    explicit ToastOverlay(QObject *parent);
    ~ToastOverlay() override;
    static std::unique_ptr<ToastOverlay> create(AppContainer &container);
    static ToastOverlay *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // Returns at once; the toast stays for its duration.
    void show(const CustomToast &toast);
    Q_INVOKABLE void showInfo(const QString &message) { show(CustomToast::info(message)); }
    Q_INVOKABLE void showError(const QString &message) { show(CustomToast::error(message)); }
    Q_INVOKABLE void showSuccess(const QString &message) { show(CustomToast::success(message)); }
    Q_INVOKABLE void close(int id);

    int count() const { return int(m_toasts.size()); }
    const CustomToast &toastAt(int row) const { return m_toasts[size_t(row)].toast; }
    // Time left before the toast at `row` closes by itself.
    std::chrono::milliseconds remainingAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void leftInsetChanged();

private:
    struct Shown {
        int id;
        CustomToast toast;
        std::unique_ptr<QTimer> timer;
    };
    std::vector<Shown> m_toasts;
    int m_nextId = 1;
    qreal m_leftInset = 0;
};
