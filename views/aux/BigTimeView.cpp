/*
 * Paints a song's Now time in a font fitted to the frame and keeps a minimised frame's caption in
 * step with the beat. Settings give face, size and colour, BuildFont turns them into the font and
 * the ideal frame size, and Paint asks for the text anew each time. Document hints and clicks end
 * in Repaint, which only requests a paint. The last measure and beat are shared by the caption,
 * the minimised picture and the test that skips hints within the same beat.
 */
#include "views/aux/BigTimeView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "props/DisplayOptions.h"
#include "props/PropHMSF.h"
#include "props/PropMBT.h"
#include "settings/RegKey.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"
#include "views/aux/BigTimeFontDlg.h"
#include "views/aux/BigTimeViewFactory.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

enum { kStrFallbackFace = 16651, kStrMinimizedFormat = 16652, kStrDefaultFace = 16927, kStrBigTime = 17238 };
constexpr const char* kKey = "Big Time";
constexpr int kMaxFaceLength = 128;
constexpr int kFallbackSize = 8;

// A local static is built at first use, so the map exists whenever a view is made or looked up.
std::map<const CTunemillDoc*, CBigTimeView*>& BigTimeViews()
{
    static std::map<const CTunemillDoc*, CBigTimeView*> views;
    return views;
}

}  // namespace

CBigTimeView::CBigTimeView(CTunemillDoc* doc, QWidget* parent)
    : CView(doc, parent), m_timeFormat(DisplayTimeMBT ? 0 : 1), m_faceName(LoadUiString(kStrDefaultFace))
{
    // Painting covers the whole area: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // emplace leaves an existing entry alone, so a document's first view stays the registered one.
    // The destructor therefore erases the entry only when it is its own.
    BigTimeViews().emplace(doc, this);
}

CBigTimeView::~CBigTimeView()
{
    auto it = BigTimeViews().find(GetDocument());
    if (it != BigTimeViews().end() && it->second == this)
        BigTimeViews().erase(it);
}

CBigTimeView* CBigTimeView::FindFor(const CTunemillDoc* doc)
{
    auto it = BigTimeViews().find(doc);
    return it == BigTimeViews().end() ? nullptr : it->second;
}

CAppViewFactory* CBigTimeView::GetFactory() { return GetBigTimeViewFactory(); }

int CBigTimeView::GetViewCommandId() { return CBigTimeViewFactory::kCommand; }

// Until a beat has been read (m_lastMeasure is -1) even a minimised frame gets the ordinary title.
void CBigTimeView::GetFrameTitle(std::string& title)
{
    // A minimised frame shows no client area: its caption carries "measure:beat" instead.
    if (m_minimized && m_lastMeasure >= 0)
        title = MeasureBeatText(m_lastMeasure, m_lastBeat).toStdString();
    else {
        AppendModifiedMark(GetDocument(), title);
        title += " - " + LoadUiString(kStrBigTime).toStdString();
    }
}

bool CBigTimeView::SaveState(CFile& file)
{
    return WritePlacement(file);
}

bool CBigTimeView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    // The size is checked first, so a state of another length is refused without reading from the
    // file, and the frame keeps its place.
    if (size != sizeof wp || !ReadPlacement(file, size, wp))
        return false;
    RestorePlacement(wp);
    return true;
}

CSeq* CBigTimeView::GetSong() const
{
    CTunemillDoc* doc = GetDocument();
    return doc ? doc->GetSong() : nullptr;
}

void CBigTimeView::ReadSettings()
{
    CRegKey key(kKey);
    std::string face = key.GetStringEx("FontName", LoadUiString(kStrDefaultFace).toUtf8().constData());
    if (face.size() > kMaxFaceLength)
        face.resize(kMaxFaceLength);
    m_faceName = QString::fromStdString(face);
    const uint32_t size = key.GetDword("FontSize", kDefaultSize);
    // Zero or more than 1000 points counts as a bad setting and gives the default of 30.
    m_fontSize = size > 0 && size <= 1000 ? static_cast<int>(size) : kDefaultSize;
    // Written as decimal text; text that is not a number reads as 0 (black).
    const std::string color = key.GetStringEx("FontColor", "255");
    // The mask keeps the three colour bytes: 255 is 0x0000FF, pure red, and 16777471 (0x10000FF)
    // gives the same red.
    m_color = static_cast<COLORREF>(std::strtol(color.c_str(), nullptr, 10)) & 0xFFFFFF;
}

void CBigTimeView::OnInitialUpdate()
{
    // The settings must come before BuildFont, which measures the frame from their face and size.
    ReadSettings();
    BuildFont(true);
    if (QMdiSubWindow* frame = GetChildFrame())
        QObject::connect(frame, &QMdiSubWindow::windowStateChanged, this, [this] { OnFrameStateChanged(); });
    CView::OnInitialUpdate();
}

void CBigTimeView::BuildFont(bool resizeFrame)
{
    // The fallback replaces the members too, so GetFaceName and GetFontSize tell what is really
    // shown. The settings are not rewritten here.
    if (!QFontDatabase::hasFamily(m_faceName)) {
        m_fontSize = kFallbackSize;
        m_faceName = LoadUiString(kStrFallbackFace);
    }
    QFont font(m_faceName);
    // Points become pixels at the screen's resolution: 30 points at 96 dpi give 30 * 96 / 72 = 40
    // pixels. The lower bound of 1 is there because Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, m_fontSize * logicalDpiY() / 72));
    font.setWeight(QFont::Black);
    m_font = font;
    m_hasFont = true;
    QMdiSubWindow* frame = GetChildFrame();
    const QFontMetrics fm(m_font);
    const int border = FrameBorderWidth(frame);
    // The width is measured on a long sample time rather than the current one, so the frame need
    // not change as the song plays. The ideal size is worked out even when the frame is not
    // resized.
    m_idealSize = QSize(fm.horizontalAdvance(QStringLiteral("10000:99:000")) + 3 * border,
                        FrameCaptionHeight(frame) + 3 * border + fm.height());
    if (resizeFrame && frame && !frame->isMaximized() && !frame->isMinimized()) {
        frame->resize(m_idealSize);
        Repaint();
    }
}

bool CBigTimeView::ChooseDisplayFont()
{
    QFont initial(m_faceName);
    initial.setPointSize(m_fontSize);
    CBigTimeFontDlg dlg(initial, ToQColor(m_color), this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dlg.selectedFont();
    m_faceName = chosen.family().left(kMaxFaceLength);
    // pointSize() is -1 for a font whose size was set in pixels; the old size is kept then.
    m_fontSize = chosen.pointSize() > 0 ? chosen.pointSize() : m_fontSize;
    m_color = FromQColor(dlg.GetColor());
    // The choice is stored before BuildFont runs, since BuildFont may swap in the fallback face
    // and size, and the settings should hold what the user chose. The frame keeps its size here.
    CRegKey key(kKey, CRegKey::modeCreate);
    key.SetString("FontName", m_faceName.toUtf8().constData());
    key.SetDword("FontSize", static_cast<uint32_t>(m_fontSize));
    key.SetString("FontColor", std::to_string(static_cast<long>(m_color)).c_str());
    BuildFont(false);
    Repaint();
    return true;
}

void CBigTimeView::SetTimeFormat(int format)
{
    m_timeFormat = format ? 1 : 0;
    Repaint();
}

void CBigTimeView::Repaint()
{
    // Counts requests, not paints: Qt may merge several update() calls into one paint event.
    ++m_repaints;
    update();
}

QString CBigTimeView::MeasureBeatText(int measure, int beat) const
{
    char text[64];
    std::snprintf(text, sizeof text, LoadUiString(kStrMinimizedFormat).toUtf8().constData(), measure, beat);
    return QString::fromUtf8(text);
}

QString CBigTimeView::TimeText()
{
    CSeq* song = GetSong();
    if (!song)
        return QString();
    std::string out;
    const int32_t now = song->GetNow();
    if (m_timeFormat)
        CPropHMSF(now, 0, INT32_MAX).Format(out, song);
    else
        CPropMBT(now, 0, INT32_MAX).Format(out, song);
    return QString::fromStdString(out);
}

QString CBigTimeView::GetShownText()
{
    if (!m_minimized)
        return TimeText();
    CSeq* song = GetSong();
    if (!song)
        return QString();
    int measure = 0, beat = 0, ticks = 0;
    song->GetMeterKeyMap()->TicksToMBT(song->GetNow(), measure, beat, ticks);
    // Remembering the beat shown lets the caption use it and lets OnUpdate skip hints that stay
    // within it.
    m_lastMeasure = measure;
    m_lastBeat = beat;
    return MeasureBeatText(measure, beat);
}

void CBigTimeView::OnFrameStateChanged()
{
    QMdiSubWindow* frame = GetChildFrame();
    const bool minimized = frame && frame->isMinimized();
    // The signal also comes for changes such as activation or maximising, which leave nothing to
    // do here.
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    m_lastMeasure = m_lastBeat = -1;
    // Called for its side effect: it fills the last measure and beat, just reset to -1, which
    // GetFrameTitle needs when the caption is updated below.
    if (m_minimized)
        GetShownText();
    if (auto* child = dynamic_cast<CChildFrame*>(frame))
        child->OnUpdateFrameTitle();
    Repaint();
}

void CBigTimeView::OnUpdate(CView*, int hint, intptr_t)
{
    switch (hint) {
    case hintNow:
        if (m_minimized) {
            CSeq* song = GetSong();
            if (!song)
                return;
            int measure = 0, beat = 0, ticks = 0;
            song->GetMeterKeyMap()->TicksToMBT(song->GetNow(), measure, beat, ticks);
            // A move from 5:2:100 to 5:2:200 ends here; reaching 5:3:0 updates the caption and
            // repaints.
            if (measure == m_lastMeasure && beat == m_lastBeat)
                return;
            m_lastMeasure = measure;
            m_lastBeat = beat;
            if (auto* child = dynamic_cast<CChildFrame*>(GetChildFrame()))
                child->OnUpdateFrameTitle();
        }
        Repaint();
        break;
    case hintTempoMap:
    case hintMeterKeyMap:
    case hintTimebase:
        Repaint();
        break;
    default:
        break;
    }
}

void CBigTimeView::Paint(QPainter& p, const QRect& area)
{
    if (m_minimized) {
        const QString text = GetShownText();
        p.fillRect(area, Qt::white);
        p.setPen(Qt::black);
        // drawRect with a one-pixel pen covers one pixel more than the width and height, so the
        // rectangle is shrunk to keep its right and bottom edges inside the area. The clip below
        // then keeps the text off this border.
        p.drawRect(area.adjusted(0, 0, -1, -1));
        p.setFont(CInterfaceFont::Normal());
        p.setClipRect(area.adjusted(1, 1, -1, -1));
        p.drawText(area, Qt::AlignCenter, text);
        p.setClipping(false);
        return;
    }
    // Black text needs a white background; any other colour shows on black.
    p.fillRect(area, m_color == 0 ? Qt::white : Qt::black);
    p.setPen(ToQColor(m_color));
    // Before OnInitialUpdate has built the font, the painter's own font is used.
    if (m_hasFont)
        p.setFont(m_font);
    p.drawText(area, Qt::AlignCenter, TimeText());
}

void CBigTimeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p, rect());
}

void CBigTimeView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        SetTimeFormat(m_timeFormat ? 0 : 1);
    else if (e->button() == Qt::RightButton)
        ChooseDisplayFont();
    else
        CView::mousePressEvent(e);
}
