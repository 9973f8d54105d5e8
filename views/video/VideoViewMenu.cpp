// The video view's context menu (574): its states and commands, and the readout's font.
#include "views/video/VideoView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "resources/CommandIds.h"
#include "video/VideoPlayer.h"
#include "video/edits/VideoTrackModify.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/video/VideoFontDlg.h"
#include "views/video/VideoLayout.h"

#include <QMenu>

namespace {

// One row of the static menu table. The text passes through QString::fromLatin1, so it has to stay
// Latin-1, and its ampersand marks the next letter as the keyboard mnemonic. A new row also needs
// its id handled in GetMenuState and OnCommand.
struct VideoMenuItem {
    int id;
    const char* text;
};

// The menu's items in their order; 0 a separator.
const VideoMenuItem kVideoMenu[] = {
    {CVideoView::ID_VIDEO_ANIMATE, "&Animate"},
    {0, nullptr},
    {CVideoView::ID_VIDEO_INSERT, "&Insert..."},
    {CVideoView::ID_VIDEO_DELETE, "&Delete"},
    {0, nullptr},
    {CVideoView::ID_VIDEO_ORIGINAL, "&Original Size"},
    {CVideoView::ID_VIDEO_STRETCH, "&Stretch To Window"},
    {CVideoView::ID_VIDEO_ASPECT, "&Preserve Aspect Ratio"},
    {CVideoView::ID_VIDEO_INTEGRAL, "&Integral Stretch"},
    {CVideoView::ID_VIDEO_FULLSCREEN, "&Full Screen"},
    {0, nullptr},
    {CVideoView::ID_VIDEO_MBT, "&M:B:T"},
    {CVideoView::ID_VIDEO_SMPTE, "&SMPTE"},
    {CVideoView::ID_VIDEO_FRAMES, "&Frames"},
    {CVideoView::ID_VIDEO_NONE, "&None"},
    {CVideoView::ID_VIDEO_FONT, "&Font..."},
    {0, nullptr},
    {CVideoView::ID_VIDEO_BLACK, "&Black"},
    {CVideoView::ID_VIDEO_WHITE, "&White"},
    {0, nullptr},
    {CVideoView::ID_VIDEO_PROPERTIES, "&Video Properties..."},
};

// Returns -1 for an id outside the stretch group, so callers test for >= 0 and GetMenuState and
// OnCommand can share this one mapping.
int StretchOfCommand(int id)
{
    switch (id) {
    case CVideoView::ID_VIDEO_ORIGINAL: return stretchOriginal;
    case CVideoView::ID_VIDEO_STRETCH: return stretchToWindow;
    case CVideoView::ID_VIDEO_ASPECT: return stretchPreserveAspect;
    case CVideoView::ID_VIDEO_INTEGRAL: return stretchIntegral;
    case CVideoView::ID_VIDEO_FULLSCREEN: return stretchFullScreen;
    default: return -1;
    }
}

// Callers must compare with >= 0 rather than test for non-zero: ID_VIDEO_NONE maps to formatNone,
// which is 0 and a valid result, while -1 means the id is no format command.
int FormatOfCommand(int id)
{
    switch (id) {
    case CVideoView::ID_VIDEO_NONE: return CVideoView::formatNone;
    case CVideoView::ID_VIDEO_MBT: return CVideoView::formatMBT;
    case CVideoView::ID_VIDEO_SMPTE: return CVideoView::formatSmpte;
    case CVideoView::ID_VIDEO_FRAMES: return CVideoView::formatFrames;
    default: return -1;
    }
}

}  // namespace

// Works the state out afresh from the transport, the video player and the view's own fields, so
// ShowContextMenu calls it for each item as the menu is built. An id that no case or mapping knows
// comes back enabled and unchecked.
CVideoView::SMenuState CVideoView::GetMenuState(int id)
{
    SMenuState state;
    CSeq* song = GetSong();
    const CAudDocument* audio = Audio();
    const CVideoTrack* track = Track();
    // A song with no video track counts as having no clips, which disables Delete and Properties.
    const bool clips = track && track->GetClipCount(1) > 0;
    const IPlayTransport& transport = ViewTransport(GetDocument());
    const bool running = transport.IsRunning();
    const bool playingThis = song && transport.IsSongPlaying(song);
    const bool enginePlays = CVideoPlayer::IsPlaying(audio);
    const bool full = m_stretchMode == stretchFullScreen;
    switch (id) {
    case ID_VIDEO_ANIMATE:
        // Only playback of this very song blocks the command; while another song runs it stays
        // available.
        state.enabled = !(running && playingThis);
        state.checked = CVideoPlayer::GetAnimate(audio);
        break;
    case ID_VIDEO_INSERT:
        // Stricter than Animate: a running transport blocks inserting whichever song it plays.
        state.enabled = !running && !full;
        break;
    case ID_VIDEO_DELETE:
    case ID_VIDEO_PROPERTIES:
        // Asks the video engine, not the transport, whether playback is under way.
        state.enabled = clips && !enginePlays && !full;
        break;
    case ID_VIDEO_FULLSCREEN:
        state.enabled = m_attached;
        state.checked = full;
        break;
    case ID_VIDEO_FONT:
        state.enabled = !full;
        break;
    case ID_VIDEO_BLACK:
    case ID_VIDEO_WHITE:
        state.enabled = !full;
        // With m_background at backWhite (1), ID_VIDEO_WHITE compares 1 with 1 and is checked,
        // while ID_VIDEO_BLACK compares 1 with 0 and is not.
        state.checked = m_background == (id == ID_VIDEO_WHITE ? backWhite : backBlack);
        break;
    default:
        // The remaining stretch modes keep the default enabled state even in full screen, unlike
        // the readout formats below.
        if (StretchOfCommand(id) >= 0) {
            state.checked = m_stretchMode == StretchOfCommand(id);
        } else if (FormatOfCommand(id) >= 0) {
            state.enabled = !full;
            state.checked = m_timeFormat == FormatOfCommand(id);
        }
        break;
    }
    return state;
}

// True means the id belongs to this view, not that something changed: a cancelled dialog or a
// missing active clip still returns true. The stretch and format groups are tried first through
// their mappings, and the switch takes the rest.
bool CVideoView::OnCommand(int id)
{
    CTunemillDoc* doc = GetDocument();
    const CAudDocument* audio = Audio();
    if (StretchOfCommand(id) >= 0) {
        SetStretch(StretchOfCommand(id));
        return true;
    }
    if (FormatOfCommand(id) >= 0) {
        SetFormat(FormatOfCommand(id));
        return true;
    }
    switch (id) {
    case ID_VIDEO_ANIMATE:
        CVideoPlayer::SetAnimate(audio, !CVideoPlayer::GetAnimate(audio));
        return true;
    case ID_VIDEO_INSERT:
        // The document's Insert > Video File, which the application runs.
        if (IViewHost* host = IViewHost::GetInstalled())
            host->RunCommand(ID_INSERT_VIDEO_FILE);
        return true;
    case ID_VIDEO_DELETE:
        // A negative active clip index means there is none to delete.
        if (const CVideoTrack* track = Track(); track && track->GetActiveClip() >= 0 && doc)
            DeleteVideo(doc, nullptr, track->GetActiveClip());
        return true;
    case ID_VIDEO_PROPERTIES:
        // The sheet opens before doc is tested, and the views are notified only if it reports a
        // change.
        if (EditVideoProperties() && doc)
            doc->NotifyViews(nullptr, hintTrackReplaced, -1);
        return true;
    case ID_VIDEO_FONT:
        ChooseFont();
        return true;
    case ID_VIDEO_BLACK:
        SetBackgroundColour(backBlack);
        return true;
    case ID_VIDEO_WHITE:
        SetBackgroundColour(backWhite);
        return true;
    default:
        return false;
    }
}

// Builds the menu anew on each call, so no state from an earlier showing is left over. The chosen
// command runs after exec has returned.
void CVideoView::ShowContextMenu(const QPoint& global)
{
    QMenu menu(this);
    for (const VideoMenuItem& item : kVideoMenu) {
        if (!item.id) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(item.text));
        const SMenuState state = GetMenuState(item.id);
        action->setEnabled(state.enabled);
        // A check mark shows only on a checkable action, so each item is made checkable, even
        // those whose state is never checked.
        action->setCheckable(true);
        action->setChecked(state.checked);
        action->setData(item.id);
    }
    // Null when the menu is dismissed without a choice; otherwise the id stored by setData selects
    // the command.
    if (QAction* chosen = menu.exec(global))
        OnCommand(chosen->data().toInt());
}

void CVideoView::ChooseFont()
{
    // Starts from the current face, size and colour; cancelling leaves all three as they were.
    CVideoFontDlg dlg(m_faceName, m_fontSize, m_fontColor, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    SetReadoutFont(dlg.GetFace(), dlg.GetSize(), dlg.GetColor());
}
