#include "views/video/VideoPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CVideoPicture::CVideoPicture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void CVideoPicture::SetFrame(const QImage& image)
{
    m_image = image;
    update();
}

void CVideoPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_image.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    if (isFullScreen()) {
        // A screen of its own keeps the picture's proportions, black around it.
        p.fillRect(rect(), Qt::black);
        QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_image);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_image);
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
