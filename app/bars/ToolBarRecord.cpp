/*
 * Edits the punch-in and punch-out times and the record mode, all kept in the application's
 * transport state and not in the song. UpdateControls copies that state into the two fields and
 * the list; clicks on the fields go through OnCommand to EditPunchIn or EditPunchOut, and a pick
 * in the list goes to OnRecordModeChosen. A working song is still needed for any change. The punch
 * edits keep the in time no later than the out time, and they notify all song documents because
 * the times are shared.
 */
#include "app/bars/ToolBarRecord.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/TunemillApp.h"
#include "app/bars/WorkingSong.h"
#include "resources/CommandIds.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropTime.h"

#include <QLineEdit>
#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <iterator>

namespace {

const int kRecordButtons[] = {ID_SET_PUNCH_POINTS, 0, ID_STEP_RECORD, ID_RECORD_OPTIONS};
enum { kPunchInId = 1200, kPunchOutId = 1201, kModeListId = 98 };

// Null when there is no application object, so callers test the result before using it.
STransportState* State()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? &app->GetTransportState() : nullptr;
}

} // namespace

CToolBarRecord::CToolBarRecord(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarRecord::~CToolBarRecord() = default;

bool CToolBarRecord::Create()
{
    LoadButtons(kRecordButtons, int(std::size(kRecordButtons)));
    // The result is held until the end, so the mode list is built even when the fields could not
    // be made.
    const bool fields = AddTimeRangeFields(0, kPunchInId, QStringLiteral("Punch In Time"),
                                           QStringLiteral("Punch Out Time"), punchInField, punchOutField);
    // Before Record options: room for the list, five of that button's widths.
    const int listWidth = 5 * ButtonWidth(4);
    QWidget* listSlot = InsertSlot(4, listWidth);
    recordModeList = AddList(listSlot, 0, listWidth, 8, kModeListId, QStringLiteral("Record Mode"));
    recordModeList->addItems({QStringLiteral("Sound On Sound"), QStringLiteral("Overwrite"), QStringLiteral("Auto Punch")});
    // Adding items to an empty list selects the first one. This clears it, so no mode shows until
    // UpdateControls has read the state.
    recordModeList->setCurrentIndex(-1);
    connect(recordModeList, &QComboBox::activated, this, [this](int item) { OnRecordModeChosen(item); });
    return fields;
}

void CToolBarRecord::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    STransportState* state = State();
    const bool enable = song && !IsRecordingNow();
    for (CFakeEdit* field : {punchInField, punchOutField})
        if (field->isEnabled() != enable)
            field->setEnabled(enable);
    if (song && state) {
        m_inCache.Show(punchInField, song, state->punchIn);
        m_outCache.Show(punchOutField, song, state->punchOut);
    }
    // The fields are already refreshed here. An open popup skips the rest, so that neither the
    // enabled state nor the current item changes while the user is choosing.
    if (recordModeList->view()->isVisible())
        return;
    const bool listEnable = song && IsTransportStopped();
    if (recordModeList->isEnabled() != listEnable)
        recordModeList->setEnabled(listEnable);
    int item = -1;
    // Auto punch is tested first because choosing it sets both flags; the other way round, the
    // list would show Overwrite for it.
    if (song && state)
        item = state->autoPunch ? 2 : state->overwriteMode ? 1 : 0;
    if (recordModeList->currentIndex() != item)
        recordModeList->setCurrentIndex(item);
}

bool CToolBarRecord::OnCommand(int id, int code, QWidget*)
{
    if (code != CFakeEdit::kClicked)
        return false;
    if (id == kPunchInId)
        EditPunchIn();
    else if (id == kPunchOutId)
        EditPunchOut();
    else
        return false;
    return true;
}

bool CToolBarRecord::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    return !IsHighContrastOn() && OnBlack(RGB(255, 128, 128), text, background);
}

void CToolBarRecord::EditPunchIn()
{
    CSeq* song = GetWorkingSong();
    STransportState* state = State();
    if (!song || !state || IsRecordingNow())
        return;
    CPropTime prop(state->punchIn, 0, 0x7FFFFFFF);
    CCellPropEditCtrl editor(song, &prop);
    int key = 0;
    if (!EditFieldInPlace(this, punchInField, editor, 1, &key))
        return;
    state->punchIn = prop.m_value;
    // An in time past the out time takes it along: 1000 to 2000 with the in time set to 3000
    // becomes 3000 to 3000.
    state->punchOut = std::max(state->punchOut, prop.m_value);
    // Key 9 is Tab, which goes on to the out time once the new pair is stored.
    if (key == 9) {
        OnUpdateCmdUI();
        EditPunchOut();
    }
    NotifyAllSongDocuments();
}

void CToolBarRecord::EditPunchOut()
{
    CSeq* song = GetWorkingSong();
    STransportState* state = State();
    if (!song || !state || IsRecordingNow())
        return;
    CPropTime prop(state->punchOut, 0, 0x7FFFFFFF);
    CCellPropEditCtrl editor(song, &prop);
    if (!EditFieldInPlace(this, punchOutField, editor, 1, nullptr))
        return;
    state->punchOut = prop.m_value;
    // The mirror case: 1000 to 2000 with the out time set to 400 becomes 400 to 400.
    state->punchIn = std::min(state->punchIn, prop.m_value);
    NotifyAllSongDocuments();
}

void CToolBarRecord::OnRecordModeChosen(int item)
{
    STransportState* state = State();
    if (!state || !GetWorkingSong() || !IsTransportStopped())
        return;
    if (item == 0 || item == 1) {
        // The first two items match the flag's values, 0 and 1, so the item is stored as it is.
        // Documents are notified only if this choice turns auto punch off.
        state->overwriteMode = item;
        if (state->autoPunch) {
            state->autoPunch = 0;
            NotifyAllSongDocuments();
        }
    } else if (item == 2) {
        state->autoPunch = 1;
        state->overwriteMode = 1;
        NotifyAllSongDocuments();
    }
}
