/*
 * Creates the zoom, snap and lasso controls as children of a splitter and fits them into the space
 * beside its scroll bars. Create has to run once before Layout, and Layout after each arrangement
 * of the splitter, since it cuts its room out of the bars' fresh geometry. The setters and getters
 * in between pass values to the controls and tolerate their absence. The class holds no zoom or
 * snap state of its own; it lives in the controls and in whoever handles their commands.
 */
#include "views/track/TrackViewGutter.h"

#include "platform/ui/Controls.h"
#include "resources/CommandTable.h"
#include "ui/ButtonPainting.h"
#include "ui/ChkBit.h"
#include "ui/OurToolTipCtrl.h"
#include "ui/SplitterWndEx.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"

#include <QPainter>
#include <QScrollBar>
#include <initializer_list>

const int CTrackViewGutter::kPressed = CChkBit::kPressed;
const int CTrackViewGutter::kControlChanged = ZFN_CHANGED;

namespace {

constexpr int kGutter = 18;
constexpr int kControlLength = 60;

// Our own faces of the buttons: plus, minus, a magnet for snap, a loop for the lasso.
QImage ButtonFace(int id)
{
    // White is the see-through colour of a button face.
    QImage image(13, 13, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    switch (id) {
    case CTrackViewGutter::ID_ZOOM_IN_H:
    case CTrackViewGutter::ID_ZOOM_IN_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 10.5));
        break;
    case CTrackViewGutter::ID_ZOOM_OUT_H:
    case CTrackViewGutter::ID_ZOOM_OUT_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        break;
    case CTrackViewGutter::ID_SNAP:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this draws the lower half of the circle. Its ends lie at y 7.5, where the two uprights
        // start.
        p.drawArc(QRectF(2.5, 3.5, 8, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(2.5, 7.5), QPointF(2.5, 2.5));
        p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 2.5));
        break;
    // The lasso's face, and also that of an id not listed above.
    default:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawEllipse(QRectF(1.5, 2.5, 10, 7));
        break;
    }
    return image;
}

// The tip of a command: the part of its prompt after the line break, else its menu text.
QString CommandTip(int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    if (!info)
        return QString();
    const QString prompt = QString::fromUtf8(info->prompt);
    // A prompt of "Enlarge the rows\nZoom In" gives "Zoom In"; one without a break gives the menu
    // text. An unknown command has an empty tip.
    const int newline = prompt.indexOf('\n');
    return newline >= 0 ? prompt.mid(newline + 1) : QString::fromUtf8(info->menuText);
}

void Hide(QWidget* w)
{
    if (w) {
        w->setGeometry(-1, -1, 0, 0);
        w->hide();
    }
}

} // namespace

CTrackViewGutter::CTrackViewGutter() = default;

CTrackViewGutter::~CTrackViewGutter()
{
    // Only the tip control is deleted here; the buttons and faders go with the splitter, their
    // parent.
    delete m_toolTips;
}

void CTrackViewGutter::Create(CSplitterWndEx* splitter)
{
    // Has to exist before the first button, because both lambdas below register their control with
    // it.
    m_toolTips = new COurToolTipCtrl;
    m_toolTips->Create(splitter);
    auto makeButton = [this, splitter](CChkBit*& button, int id, bool check, bool lock) {
        button = new CChkBit(0, lock);
        const unsigned style =
            static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        button->CreateWithBitmap(QString(), style, CRect(0, 0, kGutter, kGutter), splitter, id, ButtonFace(id));
        m_toolTips->AddTool(button, CommandTip(id));
    };
    makeButton(m_zoomInH, ID_ZOOM_IN_H, false, false);
    makeButton(m_zoomOutH, ID_ZOOM_OUT_H, false, false);
    makeButton(m_lasso, ID_LASSO, true, true);
    makeButton(m_zoomInV, ID_ZOOM_IN_V, false, false);
    makeButton(m_zoomOutV, ID_ZOOM_OUT_V, false, false);
    makeButton(m_snap, ID_SNAP, true, false);
    auto makeZoom = [this, splitter](CZoomFader*& control, int id, float max, float initial, int orientation,
                                     int scale) {
        // The constructor takes scale before orientation, the reverse of the lambda's own
        // parameters. Both calls below pass equal values for the two, 0 and 0 or 1 and 1, so a
        // mix-up would not show until one of them changes.
        control = new CZoomFader(1, max, 1, max, initial, initial, scale, orientation, QStringLiteral("Zoom"),
                                 QString(), 1, RGB(0, 0, 0), RGB(0, 96, 192), 0, kGutter - 1, kControlLength, 0, 0,
                                 1, 0, 4, 1, splitter);
        control->Create(splitter, CRect(0, 0, kGutter, kGutter), id);
        control->SetMarkingCount(2);
        control->SetMarking(0, QStringLiteral("Out"), 1, 0);
        control->SetMarking(1, QStringLiteral("In"), max, 0);
        m_toolTips->AddTool(control, CommandTip(id));
    };
    makeZoom(m_vZoom, ID_VZOOM_CONTROL, 32.0f, 2.0f, 0, 0);
    makeZoom(m_hZoom, ID_HZOOM_CONTROL, 1000.0f, 10.0f, 1, 1);
    // Holding a zoom button keeps stepping. Snap and lasso are left out, as repeating would flip
    // them back and forth.
    for (CChkBit* b : {m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV})
        b->m_bAutoRepeat = 1;
}

QWidget* CTrackViewGutter::GetButton(int id) const
{
    for (CChkBit* b : {m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV, m_snap, m_lasso})
        if (b && b->GetDlgCtrlID() == id)
            return b;
    // The faders are not searched, so their ids give null, as does any id before Create.
    return nullptr;
}

int CTrackViewGutter::ControlLength() const
{
    return m_vZoom ? m_vZoom->GetLength() : kControlLength;
}

void CTrackViewGutter::SetVerticalZoomPos(int factor, bool notify)
{
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(factor), notify ? 1 : 0);
}

void CTrackViewGutter::SetHorizontalZoomPos(int zoom, bool notify)
{
    if (m_hZoom)
        m_hZoom->SetPos(static_cast<float>(zoom), notify ? 1 : 0);
}

float CTrackViewGutter::VerticalZoomPos() const
{
    // 0 lies below the fader's minimum of 1, so it cannot be mistaken for a real position.
    return m_vZoom ? m_vZoom->GetPos() : 0.0f;
}

float CTrackViewGutter::HorizontalZoomPos() const
{
    return m_hZoom ? m_hZoom->GetPos() : 0.0f;
}

void CTrackViewGutter::EnableVerticalZoom(bool canIn, bool canOut)
{
    if (m_zoomInV)
        m_zoomInV->setEnabled(canIn);
    if (m_zoomOutV)
        m_zoomOutV->setEnabled(canOut);
}

void CTrackViewGutter::SetSnapCheck(bool on)
{
    if (m_snap)
        m_snap->SetCheck(on ? 1 : 0);
}

void CTrackViewGutter::Layout(CSplitterWndEx* splitter)
{
    // The geometry read below must come straight from the splitter: a second call without a new
    // splitter layout would shorten the bars again.
    const int F = ControlLength();
    if (QScrollBar* bar = splitter->GetVScrollBar(1)) {
        const QRect g = bar->geometry();
        const int w = g.width();
        const std::initializer_list<QWidget*> column{m_lasso, m_zoomOutV, m_vZoom, m_zoomInV};
        // Needs room for the fader and three square buttons. With a width of 18 and F of 60 that
        // is 114, so a bar 400 high shrinks to 286 and the controls start at 286, 304, 322 and
        // 382, ending at 400. A bar below 114 keeps its full height and the controls are hidden.
        if (g.height() < F + 3 * w) {
            for (QWidget* c : column)
                Hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), w, g.height() - (F + 3 * w));
            int y = g.y() + g.height() - (F + 3 * w);
            for (QWidget* c : column) {
                const int h = c == m_vZoom ? F : w;
                c->setGeometry(g.x(), y, w, h);
                // Undoes an earlier Hide once the bar is long enough again.
                c->show();
                y += h;
            }
        }
    }
    if (QScrollBar* bar = splitter->GetHScrollBar(1)) {
        const QRect g = bar->geometry();
        const int h = g.height();
        const std::initializer_list<QWidget*> row{m_snap, m_zoomOutH, m_hZoom, m_zoomInH};
        // The same sum turned sideways, with the bar's height as the button size: a bar 500 wide
        // and 18 high keeps 386, and snap comes first at 386.
        if (g.width() < 3 * h + F) {
            for (QWidget* c : row)
                Hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), g.width() - (3 * h + F), h);
            int x = g.x() + g.width() - (3 * h + F);
            for (QWidget* c : row) {
                const int w = c == m_hZoom ? F : h;
                c->setGeometry(x, g.y(), w, h);
                c->show();
                x += w;
            }
        }
    }
}
