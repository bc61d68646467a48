/*
 * Keeps the toasts on screen as a list model, one row and one running timer per toast. show()
 * appends a row and starts its timer; the timer or the user then calls close() with the toast's
 * id, which removes the row and the timer together. Both announce the change to the views and emit
 * countChanged.
 */
#include "core/widget/custom_toast.h"

#include "core/container/app_container.h"

#include <QMetaEnum>

QString textForm(AlertType type) {
    return QStringLiteral("AlertType.") + QLatin1String(QMetaEnum::fromType<AlertType>().valueToKey(int(type)));
}

ToastOverlay::ToastOverlay(QObject *parent) : QAbstractListModel(parent) {}
ToastOverlay::~ToastOverlay() = default;

std::unique_ptr<ToastOverlay> ToastOverlay::create(AppContainer &) { return std::make_unique<ToastOverlay>(nullptr); }
ToastOverlay *ToastOverlay::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<ToastOverlay>(); }

void ToastOverlay::show(const CustomToast &toast) {
    // Ids are not reused. A row number would not do as a handle, since rows shift down when an
    // older toast closes.
    const int id = m_nextId++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer may be off by about 5%, some 150 ms on a 3 second toast.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(toast.duration);
    // When the timeout fires, close() destroys this very timer during its own signal, so the
    // lambda must do nothing after that call.
    connect(timer.get(), &QTimer::timeout, this, [this, id] { close(id); });
    timer->start();
    const int row = count();
    beginInsertRows({}, row, row);
    m_toasts.push_back({id, toast, std::move(timer)});
    endInsertRows();
    Q_EMIT countChanged();
}

// An id that is no longer shown is ignored, so closing twice does no harm. Closing early also
// destroys the timer, so no late timeout follows.
void ToastOverlay::close(int id) {
    for (size_t row = 0; row < m_toasts.size(); ++row) {
        if (m_toasts[row].id != id)
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_toasts.erase(m_toasts.begin() + qsizetype(row));
        endRemoveRows();
        Q_EMIT countChanged();
        return;
    }
}

std::chrono::milliseconds ToastOverlay::remainingAt(int row) const {
    // The row must be in range; unlike data(), nothing checks it here.
    return std::chrono::milliseconds(m_toasts[size_t(row)].timer->remainingTime());
}

int ToastOverlay::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ToastOverlay::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Shown &shown = m_toasts[size_t(index.row())];
    switch (role) {
    case IdRole: return shown.id;
    case MessageRole: return shown.toast.message;
    // Views get the kind as a number: info 0, error 1, success 2.
    case TypeRole: return int(shown.toast.type);
    case DurationRole: return qint64(shown.toast.duration.count());
    default: return {};
    }
}

QHash<int, QByteArray> ToastOverlay::roleNames() const {
    // The role is "toastId" because QML reserves the name "id".
    return {{IdRole, "toastId"}, {MessageRole, "message"}, {TypeRole, "type"}, {DurationRole, "duration"}};
}

#include "moc_custom_toast.cpp"
