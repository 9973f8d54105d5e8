#include "views/base/FramePlacement.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

constexpr const char* kNormal = "hdNormalGeometry";
constexpr const char* kMinPos = "hdMinimizedPos";
constexpr const char* kTracked = "hdPlacementTracked";
// Where the area put the frame before it was first shown, and whether the frame sized itself.
constexpr const char* kOpening = "hdOpeningGeometry";
constexpr const char* kOwnSize = "hdOwnSize";
// The normal rectangle was worked out from the screen, the area having no size of its own yet.
constexpr const char* kFromScreen = "hdNormalFromScreen";

bool IsNormalFrameState(Qt::WindowStates state)
{
    return !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
}

// Whether the area has the size the main window gives it.
bool AreaShown(QMdiSubWindow* frame)
{
    QMdiArea* area = frame->mdiArea();
    return area && area->viewport()->isVisible();
}

// The area's client rectangle. The song opened as the program starts comes before the main window
// has its size: the screen, which the main window fills by default, stands for the area until it
// is shown.
QRect AreaClientRect(QMdiSubWindow* frame)
{
    QWidget* viewport = frame->mdiArea()->viewport();
    const QScreen* screen = viewport->screen();
    return AreaShown(frame) || !screen ? viewport->rect() : QRect(QPoint(0, 0), screen->availableSize());
}

// The rectangle moved into the client where it fits, else to its top-left corner.
QRect MovedInside(QRect r, const QRect& client)
{
    r.moveLeft(std::max(client.left(), std::min(r.left(), client.left() + client.width() - r.width())));
    r.moveTop(std::max(client.top(), std::min(r.top(), client.top() + client.height() - r.height())));
    return r;
}

// The rectangle a frame that has never been shown normal would open at un-maximised: where the
// area put it, at the size the frame gave itself, or three quarters of the area for a frame that
// only has the toolkit's size from its contents; kept inside the area where it fits.
QRect DefaultNormalRect(QMdiSubWindow* frame)
{
    const QVariant opening = frame->property(kOpening);
    QRect r = opening.isValid() ? opening.toRect() : frame->geometry();
    if (!frame->mdiArea())
        return r;
    const QRect client = AreaClientRect(frame);
    if (!frame->property(kOwnSize).toBool())
        r.setSize(QSize(client.width() * 3 / 4, client.height() * 3 / 4).expandedTo(frame->minimumSizeHint()));
    return MovedInside(r, client);
}

// Whether the frame has a normal rectangle: seen shown normal, or placed.
bool HasNormalRect(QMdiSubWindow* frame)
{
    return frame->property(kNormal).isValid();
}

bool IsTracked(QMdiSubWindow* frame)
{
    return frame->property(kTracked).toBool();
}

bool IsFromScreen(QMdiSubWindow* frame)
{
    return frame->property(kFromScreen).toBool();
}

// The normal rectangle the frame was last seen at, or the one it would open at (a frame nobody
// tracks has only the one it shows); one worked out from the screen is worked out again from the
// area once that is shown.
QRect FrameNormalRect(QMdiSubWindow* frame)
{
    if (HasNormalRect(frame) && !(IsFromScreen(frame) && AreaShown(frame)))
        return frame->property(kNormal).toRect();
    return IsTracked(frame) ? DefaultNormalRect(frame) : frame->geometry();
}

class CPlacementTracker : public QObject {
public:
    explicit CPlacementTracker(QMdiSubWindow* frame) : QObject(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only these events, which a frame being destroyed no longer gets.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* frame = static_cast<QMdiSubWindow*>(watched);
            Record(frame);
            // The geometry counts as the normal one once the frame is still shown normal when the
            // events of the moment are done: a frame opened while the area shows a maximised one
            // is shown normal at the size of its contents only until it is maximised in turn.
            if (frame->isVisible() && IsNormalFrameState(frame->windowState()) && !m_settling) {
                m_settling = true;
                QTimer::singleShot(0, this, [this, frame] {
                    m_settling = false;
                    if (frame->isVisible() && IsNormalFrameState(frame->windowState())) {
                        frame->setProperty(kNormal, frame->geometry());
                        frame->setProperty(kFromScreen, false);
                    }
                });
            }
        }
        return false;
    }

    static void Record(QMdiSubWindow* frame)
    {
        const Qt::WindowStates state = frame->windowState();
        if (state & Qt::WindowMinimized)
            frame->setProperty(kMinPos, frame->pos());
        else if (!IsNormalFrameState(state))
            return;
        else if (!IsTracked(frame))
            frame->setProperty(kNormal, frame->geometry());
        else if (!frame->isVisible() && !frame->property(kNormal).isValid())
            frame->setProperty(kOpening, frame->geometry());
    }

private:
    bool m_settling = false;
};

} // namespace

void TrackFramePlacement(QMdiSubWindow* frame)
{
    if (!frame || IsTracked(frame))
        return;
    frame->setProperty(kTracked, true);
    frame->setProperty(kOwnSize, frame->testAttribute(Qt::WA_Resized));
    frame->installEventFilter(new CPlacementTracker(frame));
    CPlacementTracker::Record(frame);
    // The toolkit restores a frame maximised before the main window had its size (the song
    // opened at start) to a rectangle taken from the screen: it gets the one the area gives now.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, frame,
                     [frame](Qt::WindowStates before, Qt::WindowStates now) {
                         if (!(before & Qt::WindowMaximized) || !IsNormalFrameState(now) || !IsFromScreen(frame) ||
                             !AreaShown(frame))
                             return;
                         const QRect r = DefaultNormalRect(frame);
                         frame->setProperty(kFromScreen, false);
                         frame->setProperty(kNormal, r);
                         frame->setGeometry(r);
                     });
}

void KeepFrameInsideArea(QMdiSubWindow* frame)
{
    if (!frame || !frame->mdiArea() || !IsNormalFrameState(frame->windowState()))
        return;
    const QRect client = AreaClientRect(frame);
    QRect r = frame->geometry();
    r.setSize(r.size().boundedTo(client.size()).expandedTo(frame->minimumSize()));
    r = MovedInside(r, client);
    if (r != frame->geometry())
        frame->setGeometry(r);
}

SWindowPlacement GetFramePlacement(QMdiSubWindow* frame)
{
    SWindowPlacement wp;
    if (!frame)
        return wp;
    CPlacementTracker::Record(frame);
    const QRect r = IsNormalFrameState(frame->windowState()) ? frame->geometry() : FrameNormalRect(frame);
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
    frame->setProperty(kFromScreen, false);
    frame->setProperty(kMinPos, QPoint(wp.minX, wp.minY));
    if (wp.showCmd == 2)
        frame->showMinimized();
    else if (wp.showCmd == 3)
        frame->showMaximized();
    else
        frame->show();
}

void ShowFrameMaximized(QMdiSubWindow* frame)
{
    if (!frame)
        return;
    SWindowPlacement wp = GetFramePlacement(frame);
    // A frame shown normal only for the moment before this, if at all, has no rectangle of its
    // own yet and gets the one it would open at.
    const bool shownNormal = HasNormalRect(frame) && IsNormalFrameState(frame->windowState());
    const QRect r = shownNormal ? frame->geometry() : FrameNormalRect(frame);
    const bool fromScreen =
        !shownNormal && IsTracked(frame) && (!HasNormalRect(frame) || IsFromScreen(frame)) && !AreaShown(frame);
    wp.left = r.left();
    wp.top = r.top();
    wp.right = r.left() + r.width();
    wp.bottom = r.top() + r.height();
    wp.showCmd = 3;
    SetFramePlacement(frame, wp);
    frame->setProperty(kFromScreen, fromScreen);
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
