/*
 * Builds the zoom, snap and lasso controls and fits them into the ends of a splitter's scroll
 * bars. Create makes them as children of the splitter; Layout then shortens the bars after each
 * splitter layout and fills the freed space. Buttons are looked up by control id, and a view may
 * lack some of them, so the setters skip a missing control. Before Create the zoom getters answer
 * with the initial values from the options.
 */
#include "views/timeline/TimelineGutter.h"

#include "platform/ui/Controls.h"
#include "resources/CommandIds.h"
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
#include <utility>

// These take the controls' own codes, so a frame can compare a notification directly, without a
// translation and without including the controls' headers.
const int CTimelineGutter::kPressed = CChkBit::kPressed;
const int CTimelineGutter::kClicked = CChkBit::kClicked;
const int CTimelineGutter::kControlChanged = ZFN_CHANGED;

namespace {

// Our own faces of the buttons: plus, minus, a magnet for snap, a dashed loop for the lasso.
QImage ButtonFace(int id)
{
    // White is the see-through colour of a button face.
    QImage image(13, 13, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Antialiasing is off by default, so the strokes leave no blended edge pixels that would
    // differ from the see-through white.
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    switch (id) {
    case ID_ZOOM_IN_H:
    case ID_ZOOM_IN_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 10.5));
        break;
    case ID_ZOOM_OUT_H:
    case ID_ZOOM_OUT_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        break;
    case ID_SNAP_TO_GRID:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: start 180
        // and span 180 draw the lower half. The arc ends at (2.5, 7.5) and (10.5, 7.5), where the
        // two upright lines begin.
        p.drawArc(QRectF(2.5, 3.5, 8, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(2.5, 7.5), QPointF(2.5, 2.5));
        p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 2.5));
        break;
    // The lasso and any id not listed above get the loop.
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
    const int newline = prompt.indexOf('\n');
    // A prompt that ends in the line break gives an empty tip; the menu text is used only when
    // there is no break.
    return newline >= 0 ? prompt.mid(newline + 1) : QString::fromUtf8(info->menuText);
}

void Hide(QWidget* w)
{
    if (w) {
        w->setGeometry(-1, -1, 0, 0);
        w->hide();
    }
}

// Lays the controls out at the far end of a bar (the fader F long, the others as wide as the
// bar), shortening the bar; hides them all when the bar is too short.
void PlaceAlongBar(QScrollBar* bar, std::vector<QWidget*> controls, QWidget* fader, int F, bool vertical)
{
    // Nulls go first, because the loops below call methods on each control and count its length.
    std::erase(controls, nullptr);
    // The bar must have its full length here. Calling this twice without a splitter layout in
    // between would shorten the bar twice.
    const QRect g = bar->geometry();
    const int s = vertical ? g.width() : g.height();
    int total = 0;
    for (QWidget* c : controls)
        total += c == fader ? F : s;
    const int length = vertical ? g.height() : g.width();
    // An exact fit still counts: controls of 114 in a bar of 114 are placed and leave the bar no
    // length, while at 113 they are all hidden and the bar keeps its size.
    if (length < total) {
        for (QWidget* c : controls)
            Hide(c);
        return;
    }
    // For a bar 18 wide and 300 high at y 0, three buttons and a fader of 60 take 3 * 18 + 60 =
    // 114. The bar shrinks to 186, and the controls start at 186, 204, 222 and 282, ending at 300.
    int at = (vertical ? g.y() : g.x()) + length - total;
    if (vertical)
        bar->setGeometry(g.x(), g.y(), s, length - total);
    else
        bar->setGeometry(g.x(), g.y(), length - total, s);
    for (QWidget* c : controls) {
        const int n = c == fader ? F : s;
        if (vertical)
            c->setGeometry(g.x(), at, s, n);
        else
            c->setGeometry(at, g.y(), n, s);
        c->show();
        at += n;
    }
}

} // namespace

CTimelineGutter::CTimelineGutter(SOptions options) : m_options(std::move(options)) {}

CTimelineGutter::~CTimelineGutter()
{
    // The buttons and faders are left to the splitter, their parent.
    delete m_toolTips;
}

void CTimelineGutter::Create(CSplitterWndEx* splitter)
{
    // Made before the controls, because each of them registers its tip here.
    m_toolTips = new COurToolTipCtrl;
    m_toolTips->Create(splitter);
    for (int id : m_options.buttons) {
        const bool check = id == ID_LASSO || id == ID_SNAP_TO_GRID;
        // The lasso locks on a double-click.
        auto* button = new CChkBit(0, id == ID_LASSO);
        const unsigned style =
            static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        // The rectangle is provisional; Layout gives the button its real place.
        button->CreateWithBitmap(QString(), style, CRect(0, 0, kSize, kSize), splitter, id, ButtonFace(id));
        m_toolTips->AddTool(button, CommandTip(id));
        // Holding a zoom button sends kPressed repeatedly, one zoom step each; a check button must
        // not repeat, or holding it would not be a single toggle.
        if (!check)
            button->m_bAutoRepeat = 1;
        m_buttons.push_back(button);
    }
    // The control is taken by reference so that the member pointer itself is set.
    auto makeZoom = [this, splitter](CZoomFader*& control, int id, const SZoomRange& r, int orientation) {
        control = new CZoomFader(r.out, r.in, r.out, r.in, r.initial, r.initial, r.scale, orientation,
                                 QStringLiteral("Zoom"), QString(), 1, RGB(0, 0, 0), RGB(0, 96, 192), 0, kSize - 1,
                                 kControlLength, 0, 0, 1, 0, 4, m_options.focusable ? 1 : 0, splitter);
        control->Create(splitter, CRect(0, 0, kSize, kSize), id);
        control->SetMarkingCount(2);
        control->SetMarking(0, QStringLiteral("Out"), r.out, 0);
        control->SetMarking(1, QStringLiteral("In"), r.in, 0);
        m_toolTips->AddTool(control, CommandTip(id));
    };
    makeZoom(m_vZoom, ID_VZOOM_CONTROL, m_options.vertical, 0);
    makeZoom(m_hZoom, ID_HZOOM_CONTROL, m_options.horizontal, 1);
}

CChkBit* CTimelineGutter::Button(int id) const
{
    for (CChkBit* b : m_buttons)
        if (b->GetDlgCtrlID() == id)
            return b;
    // Null is a normal answer, for instance for ID_SNAP_TO_GRID in a view without a snap button.
    return nullptr;
}

QWidget* CTimelineGutter::GetButton(int id) const
{
    return Button(id);
}

int CTimelineGutter::ControlLength() const
{
    // Layout uses the vertical fader's length for the horizontal one as well.
    return m_vZoom ? m_vZoom->GetLength() : kControlLength;
}

void CTimelineGutter::SetVerticalZoomPos(double zoom, bool notify)
{
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(zoom), notify ? 1 : 0);
}

void CTimelineGutter::SetHorizontalZoomPos(int zoom, bool notify)
{
    if (m_hZoom)
        m_hZoom->SetPos(static_cast<float>(zoom), notify ? 1 : 0);
}

double CTimelineGutter::VerticalZoomPos() const
{
    return m_vZoom ? m_vZoom->GetPos() : m_options.vertical.initial;
}

double CTimelineGutter::HorizontalZoomPos() const
{
    return m_hZoom ? m_hZoom->GetPos() : m_options.horizontal.initial;
}

void CTimelineGutter::EnableVerticalZoom(bool canIn, bool canOut)
{
    if (CChkBit* b = Button(ID_ZOOM_IN_V))
        b->setEnabled(canIn);
    if (CChkBit* b = Button(ID_ZOOM_OUT_V))
        b->setEnabled(canOut);
}

void CTimelineGutter::SetSnapCheck(bool on)
{
    if (CChkBit* b = Button(ID_SNAP_TO_GRID))
        b->SetCheck(on ? 1 : 0);
}

void CTimelineGutter::SetLassoCheck(bool on)
{
    if (CChkBit* b = Button(ID_LASSO))
        b->SetCheck(on ? 1 : 0);
}

bool CTimelineGutter::IsLassoChecked() const
{
    CChkBit* b = Button(ID_LASSO);
    return b && b->GetCheck() != 0;
}

bool CTimelineGutter::IsLassoLocked() const
{
    CChkBit* b = Button(ID_LASSO);
    return b && b->IsLocked();
}

void CTimelineGutter::Layout(CSplitterWndEx* splitter)
{
    const int F = ControlLength();
    // Index 1 is the second row's bar. The list runs from top to bottom, with the fader between
    // the zoom-out and zoom-in buttons.
    if (QScrollBar* bar = splitter->GetVScrollBar(1))
        PlaceAlongBar(bar, {Button(ID_LASSO), Button(ID_ZOOM_OUT_V), m_vZoom, Button(ID_ZOOM_IN_V)}, m_vZoom, F, true);
    if (QScrollBar* bar = splitter->GetHScrollBar(1)) {
        std::vector<QWidget*> row;
        if (CChkBit* snap = Button(ID_SNAP_TO_GRID))
            row.push_back(snap);
        // The casts give the list a single element type. A missing control stays in the row as
        // null until PlaceAlongBar removes it.
        for (QWidget* c : {static_cast<QWidget*>(Button(ID_ZOOM_OUT_H)), static_cast<QWidget*>(m_hZoom),
                           static_cast<QWidget*>(Button(ID_ZOOM_IN_H))})
            row.push_back(c);
        PlaceAlongBar(bar, row, m_hZoom, F, false);
    }
}
