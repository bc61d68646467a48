/*
 * Keeps the view size and computes both scale factors from it on each read, so one changed()
 * signal covers all three.
 */
#include "core/theme/design_size.h"

void DesignSize::setViewSize(QSizeF size) {
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    Q_EMIT changed();
}

// A view 720 wide gives 720 / 360 = 2; a width of zero or less, as before the first size is set,
// gives 1.
qreal DesignSize::scaleWidth() const { return m_viewSize.width() > 0 ? m_viewSize.width() / designSize().width() : 1.0; }
qreal DesignSize::scaleHeight() const {
    return m_viewSize.height() > 0 ? m_viewSize.height() / designSize().height() : 1.0;
}

#include "moc_design_size.cpp"
