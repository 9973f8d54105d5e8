/*
 * Shows the working song's loop start and end in two fields and edits them in place.
 * UpdateControls copies the loop into the fields, while a click reaches OnCommand and runs
 * EditFrom or EditThru. Each of these reads the loop again after the edit, changes it, stores it
 * whole through the transport and then tells the document's views. The start is kept no later than
 * the end by moving the other bound along. Create has to run first, since the other methods use
 * the fields without a null check.
 */
#include "app/bars/ToolBarLoop.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/transport/TransportCommands.h"
#include "app/TunemillApp.h"
#include "app/bars/WorkingSong.h"
#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropTime.h"

#include <QLineEdit>
#include <algorithm>
#include <iterator>

namespace {

const int kLoopButtons[] = {ID_TRANSPORT_LOOP, ID_SET_LOOP_POINTS, 0, ID_AUTO_SHUTTLE};
enum { kLoopFromId = 1200, kLoopThruId = 1201 };

// Stored through the transport, which pauses a song with audio data around the change and hands
// the loop to the engine when the song plays.
void SetSongLoop(CSeq* song, const CSeq::Loop& loop)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->GetTransport().SetSongLoop(song, loop);
}

void NotifySong(CSeq* song)
{
    if (CTunemillDoc* doc = CTunemillDoc::FromSong(song))
        doc->NotifyViews(nullptr, 0, -1);
}

} // namespace

CToolBarLoop::CToolBarLoop(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarLoop::~CToolBarLoop() = default;

bool CToolBarLoop::Create()
{
    LoadButtons(kLoopButtons, int(std::size(kLoopButtons)));
    return AddTimeRangeFields(1, kLoopFromId, QStringLiteral("Loop From"), QStringLiteral("Loop Thru"), fromField,
                              thruField);
}

void CToolBarLoop::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    const bool enable = song && !IsRecordingNow();
    for (CFakeEdit* field : {fromField, thruField})
        if (field->isEnabled() != enable)
            field->setEnabled(enable);
    // Without a song the fields are disabled above, but their text is not touched here.
    if (!song)
        return;
    m_fromCache.Show(fromField, song, song->GetLoop().start);
    m_thruCache.Show(thruField, song, song->GetLoop().end);
}

bool CToolBarLoop::OnCommand(int id, int code, QWidget*)
{
    if (code != CFakeEdit::kClicked)
        return false;
    if (id == kLoopFromId)
        EditFrom();
    else if (id == kLoopThruId)
        EditThru();
    else
        return false;
    return true;
}

bool CToolBarLoop::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    return !IsHighContrastOn() && OnBlack(RGB(0, 255, 255), text, background);
}

void CToolBarLoop::EditFrom()
{
    CSeq* song = GetWorkingSong();
    if (!song || IsRecordingNow())
        return;
    CPropTime prop(song->GetLoop().start, 0, 0x7FFFFFFF);
    CCellPropEditCtrl editor(song, &prop);
    int key = 0;
    if (!EditFieldInPlace(this, fromField, editor, 1, &key))
        return;
    // The edit ran its own event loop: the song may have stopped being worked on meanwhile.
    if (GetWorkingSong() != song)
        return;
    // Read again instead of kept from before the edit, so that changes made to the loop while the
    // edit ran are not overwritten.
    CSeq::Loop loop = song->GetLoop();
    loop.start = prop.m_value;
    // A start past the end takes the end with it: a loop of 1000 to 2000 with From set to 3000
    // becomes 3000 to 3000.
    loop.end = std::max(loop.end, prop.m_value);
    SetSongLoop(song, loop);
    // Key 9 is Tab. The new start is already stored here, so EditThru begins from a loop whose end
    // is at or after it.
    if (key == 9) {
        OnUpdateCmdUI();
        EditThru();
        if (GetWorkingSong() != song)
            return;
    }
    NotifySong(song);
}

void CToolBarLoop::EditThru()
{
    CSeq* song = GetWorkingSong();
    if (!song || IsRecordingNow())
        return;
    CPropTime prop(song->GetLoop().end, 0, 0x7FFFFFFF);
    CCellPropEditCtrl editor(song, &prop);
    if (!EditFieldInPlace(this, thruField, editor, 1, nullptr) || GetWorkingSong() != song)
        return;
    CSeq::Loop loop = song->GetLoop();
    loop.end = prop.m_value;
    // The mirror of EditFrom: a loop of 1000 to 2000 with Thru set to 400 becomes 400 to 400.
    loop.start = std::min(loop.start, prop.m_value);
    SetSongLoop(song, loop);
    NotifySong(song);
}
