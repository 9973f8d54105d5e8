#include "views/base/FramePlacement.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVariant>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr const char* kNormal = "hdNormalGeometry";
constexpr const char* kMinPos = "hdMinimizedPos";

bool IsNormalState(Qt::WindowStates state)
{
    return !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
}

// Where a frame never seen at a size of its own goes when it is restored: the size an MDI child
// takes by default, three quarters of the area, at the area's corner.
QRect DefaultNormalRect(QMdiSubWindow* frame)
{
    QMdiArea* area = frame->mdiArea();
    if (!area)
        return frame->geometry();
    const QRect client = area->viewport()->rect();
    const QSize size(std::max(client.width() * 3 / 4, frame->minimumSizeHint().width()),
                     std::max(client.height() * 3 / 4, frame->minimumSizeHint().height()));
    return QRect(client.topLeft(), size);
}

// Follows the frame's normal geometry while it is shown normal. Before that, the toolkit sizes a
// new frame to its contents while hidden; a frame that opens maximised keeps that size as the one
// it would restore to, so the first restore of such a frame gets the default rectangle instead.
class CPlacementTracker : public QObject {
public:
    explicit CPlacementTracker(QMdiSubWindow* frame) : QObject(frame)
    {
        // Emitted once the frame has taken the geometry of its new state.
        QObject::connect(frame, &QMdiSubWindow::windowStateChanged, this, [this, frame] {
            if (!m_firstRestore || !IsNormalState(frame->windowState()))
                return;
            m_firstRestore = false;
            frame->setGeometry(DefaultNormalRect(frame));
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the events of a live frame: the widget's own destructor sends others.
        if (event->type() == QEvent::WindowStateChange) {
            auto* frame = static_cast<QMdiSubWindow*>(watched);
            // Sent before the frame changes its geometry for the new state.
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            // Only set here: the frame sends itself further changes (of the active flag) while it
            // restores.
            if (!IsNormalState(change->oldState()) && IsNormalState(frame->windowState()) &&
                !frame->property(kNormal).isValid())
                m_firstRestore = true;
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            Record(static_cast<QMdiSubWindow*>(watched), m_firstRestore);
        }
        return false;
    }

    static void Record(QMdiSubWindow* frame, bool firstRestore = false)
    {
        const Qt::WindowStates state = frame->windowState();
        if (state & Qt::WindowMinimized)
            frame->setProperty(kMinPos, frame->pos());
        else if (IsNormalState(state) && !firstRestore && (frame->isVisible() || frame->property(kNormal).isValid()))
            frame->setProperty(kNormal, frame->geometry());
    }

private:
    bool m_firstRestore = false;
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
    const QRect r = normal.isValid()                         ? normal.toRect()
                    : IsNormalState(frame->windowState()) ? frame->geometry()
                                                          : DefaultNormalRect(frame);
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
    // Known before the restore below, which then keeps it rather than the default rectangle.
    frame->setProperty(kNormal, r);
    if (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        frame->showNormal();
    frame->setGeometry(r);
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
