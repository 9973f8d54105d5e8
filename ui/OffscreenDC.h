// A drawing context on an off-screen picture it owns; the console strips paint button backgrounds
// into one and the buttons copy from it. Create again whenever the owner's size changes.
#pragma once

#include "platform/ui/DC.h"

#include <QImage>
#include <memory>

class QWidget;

class COffscreenDC {
public:
    COffscreenDC();
    ~COffscreenDC();
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    // A picture of width x height in the reference window's format, replacing the one owned before.
    // False for a size that is not positive (the context is then empty).
    bool Create(const QWidget* reference, int width, int height);
    bool IsCreated() const { return !m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // Draws on the picture; null before Create. Valid until Image() or the next Create.
    CDC* GetDC();
    // The picture as drawn so far.
    const QImage& Image();

private:
    void EndPaint();

    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<CDC> m_dc;
};
