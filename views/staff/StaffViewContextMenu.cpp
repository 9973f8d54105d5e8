// The staff view's context menu: the property dialog of the symbol under the pointer, its change
// made as one undo step, or the edit menu.
#include "resources/CommandIds.h"
#include "views/staff/StaffView.h"

#include "views/staff/ChordPropsDlg.h"

#include "document/TunemillDoc.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandTable.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/timeline/NotePropsDlg.h"
#include "views/timeline/PedalPropsDlg.h"
#include "views/staff/ExpressionPropsDlg.h"
#include "views/staff/HairpinPropsDlg.h"
#include "views/staff/LyricPropsDlg.h"
#include "views/staff/StaffViewFrame.h"

#include <QMenu>

namespace {

// The edit menu's commands after the plug-in placeholder.
const int kEditMenu[] = {ID_EDIT_SLIDE, ID_EDIT_QUANTIZE, ID_EDIT_GROOVE_QUANTIZE, ID_EDIT_INTERPOLATE,
                         ID_EDIT_LENGTH, ID_EDIT_RETROGRADE, ID_EDIT_TRANSPOSE, ID_EDIT_SCALE_VELOCITY,
                         ID_EDIT_FIT_TO_TIME, ID_EDIT_FIT_IMPROVISATION};

} // namespace

// Builds a fresh menu on each call. Every action made here carries its command id as data, which
// OnContextMenu reads back to route the choice. The caller owns the menu although the view is its
// Qt parent, so it must be destroyed before the view is.
std::unique_ptr<QMenu> CStaffView::MakeEditMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&menu](int id) {
        const SCommandInfo* info = FindCommandInfo(id);
        // An id without a table entry still gets its action, with an empty text.
        QAction* action = menu->addAction(QString::fromUtf8(info ? info->menuText : ""));
        action->setData(id);
        return action;
    };
    add(ID_MIDI_PLUGIN_ROOT)->setEnabled(false);
    menu->addSeparator();
    for (int id : kEditMenu)
        add(id);
    return menu;
}

// The dialogs work on a copy of the hit event, and the song is changed only at the end, through
// ReplaceEvent. The cases that edit set ok and fall through to that common step; the tied head and
// the edit menu return early.
void CStaffView::OnContextMenu(const QPoint& screen)
{
    const QPoint at = mapFromGlobal(screen);
    StaffHit hit;
    int kind = HitNothing;
    // With no slot laid out there is nothing to hit, so kind stays HitNothing and the edit menu
    // opens.
    if (m_layout->GetLastSlot() >= 1)
        kind = HitTest(at, hit, true, false, true);
    CSeq* song = m_layout->GetSong();
    CEvent copy = hit.event;
    bool ok = false;
    switch (kind) {
    case HitNote: {
        CNotePropsDlg dlg(window());
        dlg.SetNote(copy);
        // The spelling is shown in the key of the hit staff's measure.
        if (song)
            dlg.m_pitch.m_keySig =
                song->GetMeterKeyMap()->GetEntry(song->GetMeterKeyMap()->IndexAtTick(copy.GetTime())).key;
        ok = dlg.DoModal() == IDOK;
        if (ok)
            dlg.GetNote(copy);
        break;
    }
    // A tied head only gets a message; returning here keeps it away from the replacement below.
    case HitTiedNote:
        WarningMessageText(LoadUiString(kStrTiedHead));
        return;
    case HitLyric: {
        CLyricPropsDlg dlg(window());
        dlg.SetEvent(copy);
        ok = dlg.DoModal() == IDOK;
        if (ok)
            dlg.GetEvent(copy);
        break;
    }
    case HitExpression: {
        CExpressionPropsDlg dlg(window());
        dlg.SetEvent(copy);
        ok = dlg.DoModal() == IDOK;
        if (ok)
            dlg.GetEvent(copy);
        break;
    }
    case HitHairpin: {
        CHairpinPropsDlg dlg(window());
        dlg.SetEvent(copy);
        ok = dlg.DoModal() == IDOK;
        if (ok) {
            dlg.GetEvent(copy);
            StaffHairpinTemplate() = copy;
        }
        break;
    }
    case HitPedal: {
        CPedalPropsDlg dlg(window());
        dlg.m_time.m_value = copy.GetTime();
        // The dialog counts channels from 1 and the event from 0: channel 0 is shown as 1, and the
        // 1 is taken off again after OK.
        dlg.m_channel.m_value = copy.GetChannel() + 1;
        dlg.m_value.m_value = copy.GetValue();
        ok = dlg.DoModal() == IDOK;
        if (ok) {
            copy.SetTime(dlg.m_time.m_value);
            copy.SetChannel(dlg.m_channel.m_value - 1);
            copy.SetValue(dlg.m_value.m_value);
            // Only a pedal pressed down becomes the template of new marks.
            if (copy.GetValue() > 63)
                StaffPedalTemplate() = copy;
            // Unlike the template, the insert channel follows any accepted edit: a value of 63
            // leaves the template alone but still sets the channel, while 64 sets both.
            insertChannel = copy.GetChannel();
        }
        break;
    }
    case HitChord:
        ok = RunChordPropsDialog(copy, hit.track, window());
        // An edited chord is the template of new ones.
        if (ok)
            StaffChordTemplate() = copy;
        break;
    default: {
        std::unique_ptr<QMenu> menu = MakeEditMenu();
        // With a hook set, the menu is handed over before the plug-in popups are added; no popup
        // runs, no command is routed, and the menu is destroyed on return.
        if (m_editMenuHook) {
            m_editMenuHook(menu.get());
            return;
        }
        // The placeholder becomes the MIDI effects' popup.
        if (IViewHost* host = IViewHost::GetInstalled())
            host->AddPlugInPopups(menu.get());
        QAction* chosen = menu->exec(screen);
        // A dismissed menu gives null, and an action without data reads as 0; neither is routed.
        if (chosen && chosen->data().toInt() > 0)
            if (IViewHost* host = IViewHost::GetInstalled())
                host->RouteCommand(chosen->data().toInt(), nullptr);
        return;
    }
    }
    if (!ok || !hit.track)
        return;
    // The clip is looked up by the edited time, since the dialog may have moved the event nearer
    // to another clip. When none is found, the event stays in the clip it came from.
    CStream* target = hit.track->FindNearestClip(copy.GetTime());
    if (!target)
        target = hit.note.clip;
    CTunemillDoc* doc = GetDocument();
    // The original is named by its clip and index, the new event by its target clip, so one call
    // covers both a change in place and a move between clips.
    if (!CStaffPainter::ReplaceEvent(doc ? doc->GetSelection() : nullptr, hit.note.clip, hit.note.event, target, copy,
                                     nullptr)) {
        // The clip cannot take the change: said, and the view stays.
        WarningMessageText(LoadUiString(kStrOutOfMemory));
    }
}
