// The off-screen drawing context.
#include "ui/OffscreenDC.h"

#include <QWidget>

// Keeps a picture and opens a painter and a drawing context on it at the first GetDC, handing out
// the same context until EndPaint closes it. Create, Image and the destructor go through EndPaint
// first, because the picture must not be replaced, read or destroyed with a painter still active
// on it.
COffscreenDC::COffscreenDC() = default;

COffscreenDC::~COffscreenDC()
{
    EndPaint();
}

bool COffscreenDC::Create(const QWidget*, int width, int height)
{
    EndPaint();
    // The null image marks the context as empty, so after a bad size GetDC answers null.
    m_image = QImage();
    if (width <= 0 || height <= 0)
        return false;
    m_image = QImage(width, height, QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels until it is filled.
    m_image.fill(Qt::black);
    return true;
}

CDC* COffscreenDC::GetDC()
{
    if (m_image.isNull())
        return nullptr;
    if (!m_dc) {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_dc = std::make_unique<CDC>(*m_painter);
    }
    return m_dc.get();
}

const QImage& COffscreenDC::Image()
{
    EndPaint();
    return m_image;
}

void COffscreenDC::EndPaint()
{
    // The context was built on the painter, so it has to go first.
    m_dc.reset();
    if (m_painter)
        m_painter->end();
    m_painter.reset();
}
