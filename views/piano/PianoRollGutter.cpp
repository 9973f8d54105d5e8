/*
 * Builds the lasso button, the zoom buttons and the two zoom faders as children of the splitter,
 * and fits them into room cut from the ends of its scroll bars. Create makes the controls once;
 * until then the setters do nothing and the getters answer with fixed values. Layout reads the
 * current geometry of each bar and shortens the bar in place, so the splitter must have placed its
 * bars afresh before each call, or they would shrink again.
 */
#include "views/piano/PianoRollGutter.h"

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
#include <tuple>

// Defined here and not in the header, so that the header manages with forward declarations of the
// control classes.
const int CPianoRollGutter::kPressed = CChkBit::kPressed;
const int CPianoRollGutter::kControlChanged = ZFN_CHANGED;

namespace {

constexpr int kGutter = 18;
constexpr int kControlLength = 60;

// Our own faces: plus, minus, and a dashed loop for the lasso.
QImage ButtonFace(int id)
{
    // With 13 pixels a side, 6.5 is the exact middle, and strokes from 2.5 to 10.5 leave equal
    // margins at both ends.
    QImage image(13, 13, QImage::Format_RGB32);
    image.fill(Qt::white);  // the see-through colour of a face
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    switch (id) {
    case CPianoRollGutter::ID_ZOOM_IN_H:
    case CPianoRollGutter::ID_ZOOM_IN_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 10.5));
        break;
    case CPianoRollGutter::ID_ZOOM_OUT_H:
    case CPianoRollGutter::ID_ZOOM_OUT_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        break;
    default:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawEllipse(QRectF(1.5, 2.5, 10, 7));
        break;
    }
    return image;
}

// A prompt such as "Enlarge the notes\nZoom In" gives "Zoom In", the part after the first newline.
// A prompt without a newline falls back to the menu text, and an unknown id gives an empty tip.
QString CommandTip(int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    if (!info)
        return QString();
    const QString prompt = QString::fromUtf8(info->prompt);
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

CPianoRollGutter::CPianoRollGutter() = default;

// The controls are the splitter's children, so only the tooltip object is deleted here.
CPianoRollGutter::~CPianoRollGutter()
{
    delete m_toolTips;
}

void CPianoRollGutter::Create(CSplitterWndEx* splitter)
{
    m_toolTips = new COurToolTipCtrl;
    m_toolTips->Create(splitter);
    // The button pointer is taken by reference, so that the member itself is set. The rectangle is
    // only a placeholder until Layout runs.
    auto makeButton = [this, splitter](CChkBit*& button, int id, bool check) {
        button = new CChkBit(0, check);
        const unsigned style =
            static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        button->CreateWithBitmap(QString(), style, CRect(0, 0, kGutter, kGutter), splitter, id, ButtonFace(id));
        m_toolTips->AddTool(button, CommandTip(id));
    };
    makeButton(m_lasso, ID_LASSO, true);
    makeButton(m_zoomInH, ID_ZOOM_IN_H, false);
    makeButton(m_zoomOutH, ID_ZOOM_OUT_H, false);
    makeButton(m_zoomInV, ID_ZOOM_IN_V, false);
    makeButton(m_zoomOutV, ID_ZOOM_OUT_V, false);
    // The vertical fader runs from 12 (out) to 2 (in), the horizontal one from 1 to 100.
    m_vZoom = new CZoomFader(12, 2, 12, 2, 12, 12, 0, 0, QStringLiteral("Zoom"), QString(), 1, RGB(0, 0, 0),
                             RGB(0, 96, 192), 0, kGutter - 1, kControlLength, 0, 0, 1, 0, 4, 0, splitter);
    m_vZoom->Create(splitter, CRect(0, 0, kGutter, kGutter), ID_VZOOM_CONTROL);
    m_hZoom = new CZoomFader(1, 100, 1, 100, 1, 1, 0, 1, QStringLiteral("Zoom"), QString(), 1, RGB(0, 0, 0),
                             RGB(0, 96, 192), 0, kGutter - 1, kControlLength, 0, 0, 1, 0, 4, 0, splitter);
    m_hZoom->Create(splitter, CRect(0, 0, kGutter, kGutter), ID_HZOOM_CONTROL);
    // The marks sit at the two ends of each range. Out is the larger number on the vertical fader
    // (12) but the smaller one on the horizontal fader (1).
    for (auto [fader, out, in] : {std::tuple{m_vZoom, 12.0f, 2.0f}, std::tuple{m_hZoom, 1.0f, 100.0f}}) {
        fader->SetMarkingCount(2);
        fader->SetMarking(0, QStringLiteral("Out"), out, 0);
        fader->SetMarking(1, QStringLiteral("In"), in, 0);
        m_toolTips->AddTool(fader, CommandTip(fader->GetDlgCtrlID()));
    }
    for (CChkBit* b : {m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV})
        b->m_bAutoRepeat = 1;
}

// Searches the five buttons only; the id of a fader gives nullptr, as does any id before Create.
QWidget* CPianoRollGutter::GetButton(int id) const
{
    for (CChkBit* b : {m_lasso, m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV})
        if (b && b->GetDlgCtrlID() == id)
            return b;
    return nullptr;
}

void CPianoRollGutter::SetVerticalZoomPos(double zoom, bool notify)
{
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(zoom), notify ? 1 : 0);
}

void CPianoRollGutter::SetHorizontalZoomPos(int zoom, bool notify)
{
    if (m_hZoom)
        m_hZoom->SetPos(static_cast<float>(zoom), notify ? 1 : 0);
}

// Without a fader the answer is 2, the zoomed-in end of the vertical range.
double CPianoRollGutter::VerticalZoomPos() const
{
    return m_vZoom ? m_vZoom->GetPos() : 2.0;
}

double CPianoRollGutter::HorizontalZoomPos() const
{
    return m_hZoom ? m_hZoom->GetPos() : 1.0;
}

void CPianoRollGutter::EnableVerticalZoom(bool canIn, bool canOut)
{
    if (m_zoomInV)
        m_zoomInV->setEnabled(canIn);
    if (m_zoomOutV)
        m_zoomOutV->setEnabled(canOut);
}

void CPianoRollGutter::SetLassoCheck(bool on)
{
    if (m_lasso)
        m_lasso->SetCheck(on ? 1 : 0);
}

bool CPianoRollGutter::IsLassoChecked() const
{
    return m_lasso && m_lasso->GetCheck() != 0;
}

void CPianoRollGutter::Layout(CSplitterWndEx* splitter)
{
    const int F = m_vZoom ? m_vZoom->GetLength() : kControlLength;
    if (QScrollBar* bar = splitter->GetVScrollBar(1)) {
        const QRect g = bar->geometry();
        const int s = g.width();
        const std::initializer_list<QWidget*> column{m_lasso, m_zoomOutV, m_vZoom, m_zoomInV};
        // The column needs one fader length and three squares as wide as the bar. With F = 60 and
        // s = 17 that is 111: a bar 300 high keeps 189, and the lasso starts 189 below its top. A
        // bar lower than 111 keeps its full height and the controls are hidden.
        if (g.height() < F + 3 * s) {
            for (QWidget* c : column)
                Hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), s, g.height() - (F + 3 * s));
            int y = g.y() + g.height() - (F + 3 * s);
            for (QWidget* c : column) {
                // The fader keeps its own length, while the buttons become squares of the bar's
                // thickness.
                const int h = c == m_vZoom ? F : s;
                c->setGeometry(g.x(), y, s, h);
                c->show();
                y += h;
            }
        }
    }
    if (QScrollBar* bar = splitter->GetHScrollBar(1)) {
        const QRect g = bar->geometry();
        const int s = g.height();
        const std::initializer_list<QWidget*> row{m_zoomOutH, m_hZoom, m_zoomInH};
        // The lasso is not in this row, so two squares are enough: with F = 60 and s = 17 the bar
        // must be at least 94 wide.
        if (g.width() < F + 2 * s) {
            for (QWidget* c : row)
                Hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), g.width() - (F + 2 * s), s);
            int x = g.x() + g.width() - (F + 2 * s);
            for (QWidget* c : row) {
                const int w = c == m_hZoom ? F : s;
                c->setGeometry(x, g.y(), w, s);
                c->show();
                x += w;
            }
        }
    }
}
