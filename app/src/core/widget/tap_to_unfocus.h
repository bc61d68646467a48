#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>

// Ends text entry on a click that lands outside the focused item and moves no focus itself:
// the focus goes to this (invisible) item. It watches the window's clicks without taking
// them, so every control still gets its own.
class TapToUnfocus : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TapToUnfocus(QQuickItem *parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_focusAtPress;
    QPointF m_pressAt;
    bool m_pressedOutside = false;
};
