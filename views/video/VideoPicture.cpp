/*
 * Holds the last decoded frame and paints it, filling the widget or, on a screen of its own,
 * centred in its proportions on black. Keys, clicks and resizes are passed to whichever callbacks
 * are set; keys and clicks without one go to QWidget. SetFrame only stores the image and schedules
 * a paint.
 */
#include "views/video/VideoPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

CVideoPicture::CVideoPicture(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void CVideoPicture::SetFrame(const QImage& image)
{
    m_image = image;
    update();
}

QSize CVideoPicture::DrawSize(QSize native) const
{
    QSize size = this->size();
    // The same scaling as in paintEvent, so that a frame made at this size is drawn pixel for
    // pixel: 1920x1080 on 1280x1024 gives 1280x720.
    if (isFullScreen() && !native.isEmpty())
        size = native.scaled(size, Qt::KeepAspectRatio);
    return size * devicePixelRatio();
}

void CVideoPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_image.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    QRect target = rect();
    if (isFullScreen()) {
        // A screen of its own keeps the picture's proportions, black around it.
        p.fillRect(rect(), Qt::black);
        const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        target = QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    const qreal ratio = devicePixelRatio();
    if (m_image.size() == target.size() * ratio) {
        // Made at this size: drawn pixel for pixel.
        QImage same = m_image;
        same.setDevicePixelRatio(ratio);
        p.drawImage(target.topLeft(), same);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void CVideoPicture::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (onResize)
        onResize();
}

void CVideoPicture::keyPressEvent(QKeyEvent* e)
{
    if (onKey)
        onKey(e);
    else
        QWidget::keyPressEvent(e);
}

void CVideoPicture::mousePressEvent(QMouseEvent* e)
{
    if (onClick)
        onClick(e);
    else
        QWidget::mousePressEvent(e);
}
