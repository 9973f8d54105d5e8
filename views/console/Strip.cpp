/*
 * Holds what the console strips have in common: the name display and its editing, the bound track,
 * the painted background, the effects bin and the routing of keys, hints and control
 * notifications. CreateControls has to run first, because m_created gates the name's layout,
 * hiding, showing and editing. Notifications come in through methods such as OnNameNotify,
 * OnBinNotify and OnContinuousNotify, which pass the work on to virtual methods of the kind. Focus
 * travels by control id: the control map turns an id back into a window, and MoveFocusAlong steps
 * from it or hands over to the neighbouring strip.
 */
#include "views/console/Strip.h"

#include "console/ConsoleGroup.h"
#include "props/PropText.h"
#include "ui/CellPropEditCtrl.h"

#include <QLineEdit>

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "ui/ValueControl.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "QRVUtil/Set.h"
#include "views/console/ConsoleSurface.h"
#include "views/console/ConsoleView.h"
#include "views/console/FxChangeGuard.h"
#include "plugins/FxChain.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "views/console/StripSections.h"
#include "ui/OffscreenDC.h"

#include <QGuiApplication>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// One flag for all strips, so a single strip's answer to hintAudioData changes how each of them
// paints next.
bool g_plainStripBackground = false;

// Pixels after which the background picture repeats. BackgroundColumns and OnPaint both divide by
// it and must agree, or the first column would show the wrong part of the picture.
constexpr int kBackgroundTile = 100;

} // namespace

// A null view is allowed: the strip then has no parent window and keeps the default font. The
// strip itself refuses the focus, which belongs to its child controls.
CStrip::CStrip(CConsoleView* view, int kind)
    : CWnd(view ? view->GetStripPane() : nullptr), m_view(view), m_kind(kind), m_color(GetSysColor(COLOR_BTNFACE))
{
    if (view)
        m_font = view->GetConsoleFont();
    setFocusPolicy(Qt::NoFocus);
}

CStrip::~CStrip() = default;

bool CStrip::IsPlainBackground()
{
    return g_plainStripBackground;
}

void CStrip::SetPlainBackground(bool plain)
{
    g_plainStripBackground = plain;
}

// The tool tip comes first because SetControlTip adds to it. If the name display cannot be
// created, m_created stays false and the methods that test it do nothing.
bool CStrip::CreateControls(bool withName)
{
    m_toolTip.Create(this);
    if (withName) {
        // The name section's place as MoveTo gives it, so that what is built below it and the
        // strip's height agree with the later layout.
        m_layoutCursor = CRect(3, 3, 3, 3);
        // The height of 200 is provisional until SetHeight. With the default width of 60 the name
        // section gets 54, which leaves 3 pixels on either side.
        m_rect = CRect(0, 0, m_width, 200);
        if (!m_nameDisplay.CreateEx(WS_EX_CLIENTEDGE, m_name, 0, m_layoutCursor, this, idName))
            return false;
        m_nameDisplay.SetFont(m_font, false);
        MapControl(&m_nameDisplay, idName);
        SetControlTip(&m_nameDisplay, m_name);
        int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // A text line plus the frame above and below it: a line of 13 with a frame of 2 gives 17.
        // Without a view the line counts as 13.
        int height = (m_view ? m_view->GetLineHeight() : 13) + 2 * edge;
        m_nameSection = std::make_unique<CNameSection>(&m_nameDisplay, height, m_width - 6);
        m_nameSection->MoveTo(m_layoutCursor.left, m_layoutCursor.top);
        m_nameSection->Show();
        // Show must come before this, since a hidden section reports no height and the cursor
        // would not move.
        m_layoutCursor.bottom += m_nameSection->GetRect().Height();
    }
    m_created = true;
    return true;
}

// The number is kept even when the song has no such track yet; CollectClipsAt uses it to bind
// later.
void CStrip::SetTrack(int trackNumber)
{
    m_trackNumber = trackNumber;
    CSeq* song = GetSong();
    if (CTrack* track = song ? song->GetTrack(trackNumber) : nullptr)
        m_track = track;
}

int CStrip::GetIdentity() const
{
    return (m_kind == kMidiTrack || m_kind == kAudioTrack) ? m_trackNumber : -1;
}

IPlayTransport& CStrip::Transport() const
{
    return ViewTransport(m_view ? m_view->CView::GetDocument() : nullptr);
}

CSeq* CStrip::GetSong()
{
    CTunemillDoc* doc = m_view ? m_view->CView::GetDocument() : nullptr;
    return doc ? doc->GetSong() : nullptr;
}

bool CStrip::IsRecordingConsole()
{
    return m_view && m_view->IsRecordingConsole();
}

void CStrip::MarkRecorded()
{
    if (m_view)
        m_view->MarkRecorded();
}

// Only the rectangle moves here, not the window. Sections are placed in the strip's own
// coordinates, so the cursor starts at 3, 3 whatever x and y are, and ends with top and bottom
// both at the lower edge of the name section, where a kind can go on stacking.
void CStrip::MoveTo(int x, int y, bool /*relayout*/)
{
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    if (m_created && m_nameSection) {
        m_layoutCursor = CRect(3, 3, width() - 3, 3);
        m_nameSection->MoveTo(m_layoutCursor.left, m_layoutCursor.top);
        m_layoutCursor.bottom += m_nameSection->GetRect().Height();
        m_layoutCursor.top = m_layoutCursor.bottom;
        // Done once only, so that a later layout does not uncover the display while BeginNameEdit
        // has it hidden under the editor.
        if (!m_nameShown) {
            m_nameDisplay.show();
            m_nameShown = true;
        }
    }
}

int CStrip::SetHeight(int h)
{
    m_rect.bottom = m_rect.top + h;
    return h;
}

// The 6 is the 3 pixel margin on both sides, as in CreateControls.
void CStrip::FitNameWidth()
{
    if (m_nameSection)
        m_nameSection->SetWidth(m_rect.Width() - 6);
}

void CStrip::HideStrip()
{
    if (!m_created)
        return;
    hide();
    m_visible = false;
}

void CStrip::ShowStrip()
{
    if (!m_created)
        return;
    show();
    m_visible = true;
}

// Going forward, kinds up to kAuxBus start at the name display and the others at m_firstFocus, so
// the order of the kind values matters. Nothing takes the focus while m_firstFocus (or
// m_lastFocus, going back) is null, yet the strip is still marked as focused.
void CStrip::EnterFocus(bool forward)
{
    if (forward) {
        if (m_firstFocus) {
            if (m_kind <= kAuxBus)
                m_nameDisplay.setFocus();
            else
                m_firstFocus->setFocus();
        }
    } else if (m_lastFocus) {
        m_lastFocus->setFocus();
    }
    if (!m_focused) {
        m_focused = true;
        update();
    }
}

int CStrip::GetNameHeight()
{
    return (m_nameSection ? m_nameSection->GetRect().Height() : 0) + 3;
}

// Takes listed clips that start at or before the time; where a clip ends is not looked at. Clips
// already in the set are passed over, so one set can be filled from several strips. With starts 0,
// 960 and 1920 and time 960 the first two are added, and a second call with the same set returns
// false.
bool CStrip::CollectClipsAt(int time, CSet<CStream*>* clips)
{
    if (!m_track)
        SetTrack(m_trackNumber);
    if (!m_track || !clips)
        return false;
    bool added = false;
    CWArray<CStream*>& streams = m_track->GetStreams();
    for (int i = 0; i < streams.GetCount(); ++i) {
        CStream* clip = streams.GetAt(i);
        if (clip->IsListed() && clip->GetStartTime() <= time && !clips->Contains(clip)) {
            clips->Add(clip, false);
            added = true;
        }
    }
    return added;
}

// Before CreateControls the name is only stored; the display is then created with it.
void CStrip::SetName(const QString& name)
{
    m_name = name;
    if (m_created) {
        m_nameDisplay.SetWindowText(name);
        SetControlTip(&m_nameDisplay, name);
    }
}

intptr_t CStrip::LookupControlId(const QWidget* window) const
{
    auto it = m_controlMap.find(window);
    return it != m_controlMap.end() ? it->second : reinterpret_cast<intptr_t>(window);
}

bool CStrip::MoveFocusAlong(const std::vector<QWidget*>& chain, int controlId, bool forward)
{
    QWidget* from = controlId == idName ? &m_nameDisplay : FindMappedControl(controlId);
    auto it = std::find(chain.begin(), chain.end(), from);
    // A control missing from the chain counts as standing at its end, so the focus leaves the
    // strip. That test comes first because an end iterator must not be advanced. In a chain A, B,
    // C, forward from C goes to the next strip and back from A to the previous one.
    const bool atEnd = it == chain.end() || (forward ? it + 1 == chain.end() : it == chain.begin());
    if (atEnd) {
        if (m_view && forward)
            m_view->FocusNextStrip(this);
        else if (m_view)
            m_view->FocusPreviousStrip(this);
        return false;
    }
    (forward ? *(it + 1) : *(it - 1))->setFocus();
    return true;
}

void CStrip::MapControl(QWidget* window, int id)
{
    m_controlMap[window] = id;
}

// A linear search by value, since the map is keyed by window. The const_cast only undoes the const
// of the key: MapControl took the pointer as non-const.
QWidget* CStrip::FindMappedControl(int id) const
{
    for (const auto& [window, mapped] : m_controlMap)
        if (mapped == id)
            return const_cast<QWidget*>(window);
    return nullptr;
}

// Qt may report Shift+Tab as Key_Backtab, so either form goes back. The result of FocusPrev or
// FocusNext becomes m_focused, with a repaint only when it changes. The key counts as handled even
// when the focus has left the strip.
bool CStrip::OnControlKey(int controlId, int key, bool shift)
{
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        bool keep = (shift || key == Qt::Key_Backtab) ? FocusPrev(controlId) : FocusNext(controlId);
        if (keep != m_focused) {
            m_focused = keep;
            update();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_view)
            m_view->setFocus();
        return true;
    }
    return false;
}

// Binds the track again by number, because the object behind that number may have changed. The
// chase gets the lookup's own result, null when the song has no such track.
void CStrip::ResetChase()
{
    if (m_trackNumber < 0)
        return;
    SetTrack(m_trackNumber);
    CSeq* song = GetSong();
    m_chase.Reset(song ? song->GetTrack(m_trackNumber) : nullptr);
}

void CStrip::SetFullRange(CConsoleControl* control)
{
    control->SetRange(0, 127);
    control->SetRemoteValues(0, 127);
}

void CStrip::SetControlTip(QWidget* control, const QString& text)
{
    // The old entry goes first, so a second call replaces the text. m_tips keeps a copy for
    // GetControlTip.
    m_toolTip.DelTool(control);
    m_toolTip.AddTool(control, text);
    m_tips[control] = text;
}

QString CStrip::GetControlTip(QWidget* control) const
{
    auto it = m_tips.find(control);
    return it != m_tips.end() ? it->second : QString();
}

void CStrip::MarkDocumentModified()
{
    if (CTunemillDoc* doc = m_view ? m_view->CView::GetDocument() : nullptr)
        doc->SetModifiedFlag(true);
}

void CStrip::SendSurfaceFeedback(CConsoleControl* control)
{
    ConsoleSurface::SendFeedback(control);
}

// Offset 230 and width 120 give 30 pixels into the picture, so the columns are (0, 70) and (70,
// 50), the last one cut at the strip's edge. A width of 0 gives no columns.
std::vector<std::pair<int, int>> CStrip::BackgroundColumns(int offset, int width)
{
    std::vector<std::pair<int, int>> columns;
    // The second modulo brings a negative offset into 0..99: -30 becomes 70.
    int into = ((offset % kBackgroundTile) + kBackgroundTile) % kBackgroundTile;
    int x = 0;
    int w = kBackgroundTile - into;
    while (x < width) {
        columns.emplace_back(x, std::min(w, width - x));
        x += w;
        w = kBackgroundTile;
    }
    return columns;
}

// The colour is filled first and remains visible when backgrounds are plain or there is no
// picture. A picture lower than the strip is stretched to its height; a higher one is cut at the
// bottom.
void CStrip::OnPaint(CDC& dc)
{
    CRect r(0, 0, width(), height());
    dc.FillSolidRect(r, m_color);
    if (!g_plainStripBackground && m_view) {
        if (COffscreenDC* picture = m_view->GetStripBackground(10, this); picture && picture->IsCreated()) {
            int offset = m_view->GetStripOffset(this);
            int into = offset % kBackgroundTile;
            const QImage& image = picture->Image();
            for (auto [x, w] : BackgroundColumns(offset, r.Width())) {
                // Only the first column begins inside the picture; those after it begin at its
                // left edge.
                int source = x == 0 ? into : 0;
                dc.Painter().drawImage(QRect(x, 0, w, r.Height()), image,
                                       QRect(source, 0, w, std::min(image.height(), r.Height())));
            }
        }
    }
    // The frame and the dotted outline are drawn last because the picture covers the strip's whole
    // width.
    dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    CTunemillDoc* doc = m_view ? m_view->CView::GetDocument() : nullptr;
    if ((m_kind == kMidiTrack || m_kind == kAudioTrack) && doc && doc->GetCurrentTrack() == m_trackNumber) {
        QPen pen(ToQColor(GetSysColor(COLOR_BTNTEXT)), 1, Qt::DotLine);
        dc.SelectPen(pen);
        dc.MoveTo(r.left, r.top + 1);
        dc.LineTo(r.left, r.bottom - 1);
        dc.LineTo(r.right - 1, r.bottom - 1);
        dc.LineTo(r.right - 1, r.top + 1);
        dc.LineTo(r.left, r.top + 1);
    }
}

void CStrip::OnRButtonDown(unsigned /*flags*/, QPoint pt)
{
    if (m_view)
        m_view->ShowStripContextMenu(this, mapToGlobal(pt));
}

// Tab and Escape are offered to OnControlKey before Enter and F2 are tried. Letters and digits
// start an edit from kChar only, so one key press does not open two editors. The answer is true
// even for codes that do nothing, since the notification was the name display's.
bool CStrip::OnNameNotify(int controlId, int code)
{
    if (controlId != idName)
        return false;
    const int key = m_nameDisplay.GetLastKey();
    switch (code) {
    case CFakeEdit::kClicked: BeginNameEdit(-1); break;
    case CFakeEdit::kKeyDown:
        if (OnControlKey(idName, key, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
            break;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2)
            BeginNameEdit(key);
        break;
    case CFakeEdit::kChar:
        // The key code of a letter key is its capital.
        if (key > 0 && key < 128 && std::isalnum(key))
            BeginNameEdit(std::toupper(key));
        break;
    default: break;
    }
    return true;
}

// The editor works on a local copy of the name, and only a committed edit reaches the strip, the
// document and the track. The refusals all return before the display is hidden, so it cannot stay
// hidden because of them.
bool CStrip::BeginNameEdit(int key)
{
    int firstChar = 0;
    // The range test must come before isalnum, which is defined only for unsigned char values and
    // EOF, while Qt's special keys lie far above them.
    if (key > 0 && key < 128 && std::isalnum(key))
        firstChar = key;
    else if (key != -1 && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_F2)
        return false;
    if (!m_created)
        return false;
    // The geometry is relative to the strip, which is also the editor's parent, so the editor
    // lands exactly on the display.
    const CRect cell(m_nameDisplay.geometry());
    m_nameDisplay.hide();
    CTunemillDoc* doc = m_view ? m_view->CView::GetDocument() : nullptr;
    CPropText text(m_name.toStdString(), UINT_MAX);
    CCellPropEditCtrl edit(doc ? doc->GetSong() : nullptr, &text);
    const bool committed =
        edit.EditInPlace(this, cell, CCellPropEditCtrl::kBorderStyle, firstChar, CCellPropEditCtrl::spinNone, &m_font, idName);
    if (committed) {
        const QString name = QString::fromStdString(text.m_text);
        SetName(name);
        MarkDocumentModified();
        CTrack* track = doc && m_trackNumber >= 0 && doc->GetSong() ? doc->GetSong()->GetTrack(m_trackNumber) : nullptr;
        if (track && (m_kind == kMidiTrack || m_kind == kAudioTrack)) {
            track->SetName(text.m_text.c_str());
            doc->NotifyViews(m_view, hintTrackName, m_trackNumber);
        }
    }
    // Runs after a cancelled edit too, since the display was hidden in both cases.
    m_nameDisplay.show();
    m_nameDisplay.setFocus(Qt::OtherFocusReason);
    return committed;
}

void CStrip::NotifyControlGroup(CConsoleControl* control)
{
    if (control && control->GetGroup())
        control->GetGroup()->Rejoin(control);
}

// The cast goes across from the control to its window; a null control, or one that is not a
// widget, gets no menu. Ctrl takes precedence over alternate.
void CStrip::OnControlRightClick(CConsoleControl* control, bool alternate)
{
    auto* window = dynamic_cast<QWidget*>(control);
    if (!m_view || !window)
        return;
    const QPoint centre = window->mapToGlobal(window->rect().center());
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        m_view->ShowStripContextMenu(this, centre);
    else if (alternate)
        m_view->ShowButtonContextMenu(control, centre);
    else
        m_view->ShowControlContextMenu(control, centre);
}

bool CStrip::OnCommonHint(int hint, intptr_t arg)
{
    switch (hint) {
    case hintNow:
        // A repeated time is not chased again, but the hint still counts as answered.
        if (static_cast<int32_t>(arg) != m_chase.GetLastTime())
            ChaseAutomation(static_cast<int32_t>(arg), false);
        return true;
    case hintTrackReplaced:
    case hintClipLeaving:
    case hintTrackLeaving: ResetChase(); return true;
    case hintAudioData:
        // The setting defaults to 1, so without a host or an entry the gradient stays on.
        SetPlainBackground(IViewHost::GetInstalled() &&
                           IViewHost::GetInstalled()->GetIniInt("GradientBackgrounds", 1) == 0);
        update();
        return true;
    default: return false;
    }
}

// Without a view the touch calls are skipped, but moves are still applied.
bool CStrip::OnContinuousNotify(int code, CConsoleControl* control, int id, bool doubleClickApplies)
{
    switch (code) {
    case VCN_SETFOCUS: ShowValueOfControl(control, id); break;
    case VCN_LBUTTONDOWN:
        if (m_view)
            m_view->BeginTouch(this, id);
        ApplyUserMove(control, id);
        break;
    case VCN_KEYDOWN:
    case VCN_MOUSEMOVE: ApplyUserMove(control, id); break;
    case VCN_LBUTTONDBLCLK:
        if (doubleClickApplies)
            ApplyUserMove(control, id);
        break;
    case VCN_LBUTTONUP:
        if (m_view)
            m_view->EndTouch(this, id);
        break;
    case VCN_RBUTTONDOWN: OnControlRightClick(control, false); break;
    // Only value source 1 is passed to the kind; moves by mouse and keys were already applied
    // under their own codes.
    case VCN_VALUECHANGED: return control->GetValueSource() == 1;
    default: break;
    }
    return false;
}

// A value of -1 means nothing was found. The song's answer may be -1 as well, hence the second
// test. For values 64, -1, -1, song answers 100 and -1, and defaults 0, 127, 64, the result is 64,
// 100, 64. All three arrays need count entries.
void CStrip::FillChaseFallback(int* values, const CTrackChase::SWanted* wanted, int count, const int* defaults)
{
    CSeq* song = GetSong();
    for (int k = 0; k < count; ++k) {
        if (values[k] == -1 && song)
            values[k] = song->GetAudioCtrlValue(-1, wanted[k].channel, wanted[k].controller);
        if (values[k] == -1)
            values[k] = defaults[k];
    }
}

void CStrip::SetColor(COLORREF color)
{
    m_color = color;
    if (m_bin) {
        m_bin->SetBkColor(color);
        m_bin->SetItemBkColor(color);
    }
}

// With a null chain m_bin is left alone, so a strip that never had a bin keeps refusing in
// OnBinNotify.
CPatchPointCtrl* CStrip::CreateBin(IFxChain* chain, int viewKind)
{
    if (!chain)
        return nullptr;
    auto* bin = new CPatchPointCtrl(m_view ? m_view->CView::GetDocument() : nullptr, this);
    SetDlgCtrlID(bin, idBin);
    // Mapped so that the focus travels on from the bin (Tab in it).
    MapControl(bin, idBin);
    // Effects sit on the strip's own colour; their raised frames set them apart from the area.
    bin->SetBkColor(GetColor());
    bin->SetItemBkColor(GetColor());
    bin->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    if (m_view)
        bin->SetItemFont(m_view->GetConsoleFont());
    // The guard is built anew each time the bin asks for one, so it sees the transport, monitoring
    // state and song of that moment. The lambda holds this, so the strip must outlive its use by
    // the bin.
    bin->SetChangeGuard([this] {
        return std::make_shared<CFxChangeGuard>(Transport(), m_view && m_view->IsInputMonitorActive(), GetSong());
    });
    bin->SetFxChain(chain, chain->GetKind() == 1 ? CPatchPointCtrl::kindMidi : CPatchPointCtrl::kindAudio);
    m_bin = bin;
    m_binViewKind = viewKind;
    return bin;
}

// An index for which GetInfo fails opens nothing. Each notification from the bin is claimed,
// including those without an action here.
bool CStrip::OnBinNotify(QWidget* ctrl, int code)
{
    if (!m_bin || ctrl != m_bin)
        return false;
    IFxChain* chain = m_bin->GetFxChain();
    const int index = m_bin->GetSelectedIndex();
    FxInfo info{};
    if (code == CPatchPointCtrl::kOpenNotify && chain && chain->GetInfo(index, info))
        CEffectPropsViewFactory::OpenPropsView(m_view ? m_view->CView::GetDocument() : nullptr, chain->GetEffect(index),
                                               info, m_binViewKind);
    else if (code == CPatchPointCtrl::kFocusAwayNotify)
        FocusNext(idBin);
    return true;
}

// Asking for the state the bin already has returns false and skips the layout.
bool CStrip::ShowBinSection(CPatchSection* bin, int section, int mode, bool relayout)
{
    if (section == 1)
        return true;
    if (section != 0 || !bin)
        return false;
    if (mode == 0 && bin->IsShown())
        bin->Hide();
    else if (mode == 2 && !bin->IsShown())
        bin->Show();
    else
        return false;
    bin->Relayout();
    // MoveTo is virtual: called with the unchanged position, it lets the kind place its sections
    // again now that the bin's height has come or gone.
    MoveTo(m_rect.left, m_rect.top, relayout);
    return true;
}
