/*
 * Follows the left clicks of the window that currently shows the item, comparing each press with
 * its release. The press records the focused item and the position; the release takes the focus
 * only after a short movement. The filter returns false on every path, so clicks still reach their
 * targets.
 */
#include "core/widget/tap_to_unfocus.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

TapToUnfocus::TapToUnfocus(QQuickItem *parent) : QQuickItem(parent) { setActiveFocusOnTab(false); }

void TapToUnfocus::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemSceneChange) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = data.window;
        if (m_window)
            m_window->installEventFilter(this);
    }
    QQuickItem::itemChange(change, data);
}

bool TapToUnfocus::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || !m_window)
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    const QPointF at = mouse->scenePosition();
    if (event->type() == QEvent::MouseButtonPress) {
        m_focusAtPress = focused;
        m_pressAt = at;
        m_pressedOutside = focused && focused != this && !focused->contains(focused->mapFromScene(at));
        return false;
    }
    // A release: a tap that moved no focus, away from the focused item.
    const bool tap = (at - m_pressAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    // The filter sees the press before the window delivers it, so m_focusAtPress is the focus from
    // before the click; a control that took the focus makes the two differ.
    if (tap && m_pressedOutside && focused && focused == m_focusAtPress)
        forceActiveFocus(Qt::MouseFocusReason);
    m_pressedOutside = false;
    return false;
}

#include "moc_tap_to_unfocus.cpp"
