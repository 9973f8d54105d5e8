/*
 * Keeps a song window in step with the panel inside it: caption, place and stored body. Saving
 * copies the frame's current placement into the panel before the body is written. Loading reads
 * the body, rebuilds what depends on it, tells the view, then fits the frame and redoes the
 * caption. The remembered origin travels from SavePlacement to FitToPanel through the settings
 * key. The panel is fetched through the view on each use and may be null.
 */
#include "views/panel/PanelViewFrame.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "platform/sys/File.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "views/panel/PanelView.h"
#include "views/panel/PanelViewFactory.h"
#include "views/panel/PanelWnd.h"

#include <QApplication>
#include <QCursor>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

std::string FrameText(int id)
{
    // A std::string cannot be built from a null pointer, so a text that is not found becomes an
    // empty one.
    const char* text = GetResString(GetResourceModule(), id);
    return text ? text : "";
}

} // namespace

CPanelViewFrame::CPanelViewFrame(CTunemillDoc* doc, CPanelView* view) : CChildFrame(doc, view), m_view(view) {}

CPanelViewFrame::~CPanelViewFrame()
{
    // The frame's geometry is still readable here; the base destructors run after this body.
    SavePlacement();
}

CPanel* CPanelViewFrame::GetPanel() const
{
    return m_view ? m_view->GetPanel() : nullptr;
}

std::string CPanelViewFrame::GetTitle()
{
    CPanel* panel = GetPanel();
    CTunemillDoc* doc = GetDocument();
    if (!panel || !doc)
        return FrameText(CPanelView::kStrPanel);
    std::string name = panel->GetName();
    if (name.empty())
        name = FrameText(panel->IsCustomized() ? CPanelView::kStrUntitled : CPanelView::kStrPanel);
    std::string title = doc->GetFileNameOrUntitled();
    // The song's mark goes on before the panel's name, which keeps it apart from the star
    // GetFrameTitle puts at the very end for the panel.
    AppendModifiedMark(doc, title);
    return title + " - " + name;
}

void CPanelViewFrame::UpdateTitle()
{
    OnUpdateFrameTitle();
}

void CPanelViewFrame::GetFrameTitle(std::string& title)
{
    // The frame's own caption replaces the document's.
    title = GetTitle();
    if (CPanel* panel = GetPanel(); panel && panel->IsModified())
        title += "*";
}

CAppViewFactory* CPanelViewFrame::GetFactory()
{
    return GetPanelViewFactory();
}

int CPanelViewFrame::GetViewCommandId()
{
    return CPanelViewFactory::kCommand;
}

bool CPanelViewFrame::GetTracks(int flag, std::set<CTrack*>& tracks)
{
    CPanel* panel = GetPanel();
    CSeq* song = panel ? panel->GetSeq() : nullptr;
    if (!song)
        return false;
    // Track numbers the song no longer answers with a track are skipped.
    for (int i = 0; i < panel->GetTrackCount(); ++i)
        if (CTrack* t = song->GetTrack(panel->GetTrackNumberAt(i))) {
            tracks.insert(t);
            // 0 asks for the first only.
            if (!flag)
                break;
        }
    // The caller's set is not cleared first, so tracks already in it count for the result too.
    return !tracks.empty();
}

void CPanelViewFrame::SavePlacement()
{
    if (isMaximized())
        return;
    const SWindowPlacement wp = GetFramePlacement(this);
    CRegKey key(CPanelView::kSettingsKey, CRegKey::modeCreate);
    // Negative places survive the unsigned setting: -8 is stored as 4294967288 and FitToPanel
    // casts it back to -8.
    key.SetDword("ViewOriginX", uint32_t(wp.left));
    key.SetDword("ViewOriginY", uint32_t(wp.top));
}

void CPanelViewFrame::FitToPanel()
{
    CPanel* panel = GetPanel();
    SPanelRect r{};
    if (!panel || !panel->GetPanelRect(&r) || !m_view)
        return;
    // A narrow panel still gets 18 average characters: at 7 pixels each, a panel 90 wide is
    // treated as 126 wide.
    const int width = std::max(r.Width(), 18 * GetPanelAvgCharWidth());
    SWindowPlacement wp = GetFramePlacement(this);
    CRegKey key(CPanelView::kSettingsKey);
    // Without a stored origin the frame stays at its present left and top.
    const int x = int(key.GetDword("ViewOriginX", uint32_t(wp.left)));
    const int y = int(key.GetDword("ViewOriginY", uint32_t(wp.top)));
    const int border = FrameBorderWidth(this);
    CPanelWnd* window = m_view->GetPanelWnd();
    const int bars = window ? window->verticalScrollBar()->sizeHint().width() : 0;
    wp.left = x;
    wp.top = y;
    wp.right = x + 2 * border + width + 4 + bars;
    // With y 50, caption 20, panel from 10 to 210, line height 14, border 4 and bars 16, the
    // bottom is 50 + 20 + 210 + (21 + 8 - 10 + 8) + 16 = 323.
    wp.bottom = y + FrameCaptionHeight(this) + r.bottom + (3 * GetPanelLineHeight() / 2 + 2 * border - r.top + 8) + bars;
    RestorePlacement(wp);
    if (window) {
        // Scrolling comes after the resize, since the scroll ranges are worked out from the
        // viewport's size.
        window->ScrollVert(CPanelWnd::kSbTop, 0);
        window->ScrollHorz(CPanelWnd::kSbTop, 0);
        window->UpdateScrollBars();
    }
}

void CPanelViewFrame::ApplyPanelPlacement()
{
    CPanel* panel = GetPanel();
    if (!panel)
        return;
    SWindowPlacement wp;
    std::memcpy(&wp, panel->GetFramePlacement(), sizeof wp);
    // A panel never placed (a new one, or written by a tool) keeps the frame where it is.
    if (wp.length != sizeof wp || wp.right <= wp.left || wp.bottom <= wp.top)
        return;
    RestorePlacement(wp);
}

bool CPanelViewFrame::SaveState(CFile& file)
{
    CPanel* panel = GetPanel();
    if (!panel)
        return true;
    // The placement must be in the panel before WriteBody, or the body would carry an older one.
    SWindowPlacement wp = GetFramePlacement(this);
    panel->SetFramePlacement(reinterpret_cast<const uint8_t*>(&wp));
    const bool ok = panel->WriteBody(file);
    // The body written is the panel saved.
    UpdateTitle();
    return ok;
}

bool CPanelViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool /*fromFile*/)
{
    CPanel* panel = GetPanel();
    // A body with another tag is refused before anything is read from the file.
    if (!panel || guid != CPanelViewFactory::kGuid)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A panel file keeps the view's tracks and takes the layout's name; a layout, with the song
    // or from a file, restores the panel as it was.
    const int mode = GetLayoutReadMode() == kLayoutReadPanelFile ? kPanelReadPanelFile : kPanelReadLayout;
    const bool ok = panel->ReadBody(file, size, mode);
    // Override cursors stack, so this one is taken off before the failure return as well.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    panel->BuildTrackStreams();
    panel->UpdateToTime(panel->GetNow(), 1);
    if (m_view)
        m_view->OnPanelLoaded();
    FitToPanel();
    UpdateTitle();
    return true;
}

void CPanelViewFrame::focusInEvent(QFocusEvent* event)
{
    CChildFrame::focusInEvent(event);
    if (m_view)
        m_view->setFocus();
}
