#include "views/base/FramePlacement.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVariant>

namespace {

constexpr const char* kNormal = "hdNormalGeometry";
constexpr const char* kMinPos = "hdMinimizedPos";

class CPlacementTracker : public QObject {
public:
    explicit CPlacementTracker(QMdiSubWindow* frame) : QObject(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Record(static_cast<QMdiSubWindow*>(watched));
        return false;
    }

    static void Record(QMdiSubWindow* frame)
    {
        const Qt::WindowStates state = frame->windowState();
        if (state & Qt::WindowMinimized)
            frame->setProperty(kMinPos, frame->pos());
        else if (!(state & Qt::WindowMaximized))
            frame->setProperty(kNormal, frame->geometry());
    }
};

} // namespace

void TrackFramePlacement(QMdiSubWindow* frame)
{
    if (!frame || frame->property("hdPlacementTracked").toBool())
        return;
    frame->setProperty("hdPlacementTracked", true);
    frame->installEventFilter(new CPlacementTracker(frame));
    CPlacementTracker::Record(frame);
}

SWindowPlacement GetFramePlacement(QMdiSubWindow* frame)
{
    SWindowPlacement wp;
    if (!frame)
        return wp;
    CPlacementTracker::Record(frame);
    const QVariant normal = frame->property(kNormal);
    const QRect r = normal.isValid() ? normal.toRect() : frame->geometry();
    wp.left = r.left();
    wp.top = r.top();
    wp.right = r.left() + r.width();
    wp.bottom = r.top() + r.height();
    const QVariant minPos = frame->property(kMinPos);
    const QPoint mp = minPos.isValid() ? minPos.toPoint() : QPoint(-1, -1);
    wp.minX = mp.x();
    wp.minY = mp.y();
    wp.maxX = -1;
    wp.maxY = -1;
    const Qt::WindowStates state = frame->windowState();
    wp.showCmd = (state & Qt::WindowMinimized) ? 2 : (state & Qt::WindowMaximized) ? 3 : 1;
    return wp;
}

void SetFramePlacement(QMdiSubWindow* frame, const SWindowPlacement& wp)
{
    if (!frame)
        return;
    const QRect r(wp.left, wp.top, std::max(0, wp.right - wp.left), std::max(0, wp.bottom - wp.top));
    if (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        frame->showNormal();
    frame->setGeometry(r);
    frame->setProperty(kNormal, r);
    frame->setProperty(kMinPos, QPoint(wp.minX, wp.minY));
    if (wp.showCmd == 2)
        frame->showMinimized();
    else if (wp.showCmd == 3)
        frame->showMaximized();
    else
        frame->show();
}

int FrameBorderWidth(QMdiSubWindow* frame)
{
    QStyle* style = frame ? frame->style() : nullptr;
    return style ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame) : 4;
}

int FrameCaptionHeight(QMdiSubWindow* frame)
{
    QStyle* style = frame ? frame->style() : nullptr;
    if (!style)
        return 20;
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    return style->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
}

int MinimizedFrameHeight(QMdiSubWindow* frame)
{
    return FrameCaptionHeight(frame) + 2 * FrameBorderWidth(frame);
}
