/*
 * Shows the song's count-in length in a field and edits it in place. UpdateControls copies the
 * number from the song's metronome settings to the field, and a click on the field goes through
 * OnCommand to EditCountIn, which writes the new number straight back to those settings. Nothing
 * is notified after the write; the field is brought into line by the next UpdateControls.
 */
#include "app/bars/ToolBarMetronome.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/bars/WorkingSong.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropInt.h"

#include <QLineEdit>
#include <iterator>

namespace {
const int kMetronomeButtons[] = {ID_COUNT_IN_MEASURES, ID_COUNT_IN_BEATS, 0, ID_METRONOME_PLAY, ID_METRONOME_RECORD,
                                 ID_METRONOME_ACCENT, 0, ID_METRONOME_SPEAKER, ID_METRONOME_MIDI, 0,
                                 ID_METRONOME_SETTINGS};
enum { kCountInId = 100 };
} // namespace

CToolBarMetronome::CToolBarMetronome(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarMetronome::~CToolBarMetronome() = default;

bool CToolBarMetronome::Create()
{
    LoadButtons(kMetronomeButtons, int(std::size(kMetronomeButtons)));
    const int width = 4 * CharWidth();
    QWidget* slot = InsertSlot(0, width);
    countInField = AddField(slot, 0, width, "0", kCountInId, QStringLiteral("Count In"));
    return countInField != nullptr;
}

void CToolBarMetronome::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    const bool enable = song && IsTransportStopped();
    if (countInField->isEnabled() != enable)
        countInField->setEnabled(enable);
    if (song) {
        const QString text = QString::number(song->GetMetronome().countInLength);
        // The text is compared first, so a refresh with an unchanged length does not write to the
        // field.
        if (countInField->GetWindowText() != text)
            countInField->SetWindowText(text);
    }
}

bool CToolBarMetronome::OnCommand(int id, int code, QWidget*)
{
    if (id != kCountInId || code != CFakeEdit::kClicked)
        return false;
    EditCountIn();
    return true;
}

bool CToolBarMetronome::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    return OnBlack(RGB(0, 255, 255), text, background);
}

void CToolBarMetronome::EditCountIn()
{
    CSeq* song = GetWorkingSong();
    if (!song)
        return;
    CPropInt prop(song->GetMetronome().countInLength, 0, 99);
    CCellPropEditCtrl editor(song, &prop);
    // The song pointer was fetched before the edit, so it is compared with the working song again
    // before anything is written through it. An edit that returns false leaves the length as it
    // was.
    if (EditFieldInPlace(this, countInField, editor, 2, nullptr) && GetWorkingSong() == song)
        song->GetMetronome().countInLength = prop.m_value;
}
