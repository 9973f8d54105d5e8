/*
 * Shows the tempo at Now and runs its in-place edit. EditTempo captures the song, entry index and
 * time, then stays inside EditFieldInPlace while the box is open. During that call OnVScroll sends
 * new values through ApplyTempo and counts the undo steps they leave. When the box closes,
 * EditTempo undoes that many steps and applies an accepted value through the same method.
 */
#include "app/bars/ToolBarTempo.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/bars/WorkingSong.h"
#include "document/TunemillDoc.h"
#include "editing/ModifyTempo.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "ui/CellPropEditCtrl.h"

#include <QLineEdit>

#include <iterator>
#include <string>

namespace {
const int kTempoButtons[] = {ID_INSERT_TEMPO_CHANGE, 0, ID_TEMPO_RATIO_1, ID_TEMPO_RATIO_2, ID_TEMPO_RATIO_3};
enum { kTempoId = 1420 };
} // namespace

CToolBarTempo::CToolBarTempo(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarTempo::~CToolBarTempo() = default;

bool CToolBarTempo::Create()
{
    LoadButtons(kTempoButtons, int(std::size(kTempoButtons)));
    const int width = 10 * CharWidth();
    QWidget* slot = InsertSlot(0, width);
    tempoField = AddField(slot, 0, width, "", kTempoId, QStringLiteral("Tempo"));
    return tempoField != nullptr;
}

void CToolBarTempo::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    const bool enable = song != nullptr;
    if (tempoField->isEnabled() != enable)
        tempoField->setEnabled(enable);
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (!map || map->GetCount() == 0)
        return;
    // A negative index is raised to 0, so the first entry's tempo is shown; the test above has
    // ruled out an empty map.
    const TempoEntry& entry = map->GetEntry(std::max(0, map->IndexAtTick(song->GetNow())));
    std::string text;
    CPropIntFix100(entry.tempo, 0, 0x7FFFFFFF).Format(text, song);
    const QString shown = QString::fromStdString(text);
    if (tempoField->GetWindowText() != shown)
        tempoField->SetWindowText(shown);
}

bool CToolBarTempo::OnCommand(int id, int code, QWidget*)
{
    // Other ids and other notifications of the field are left for someone else to handle.
    if (id != kTempoId || code != CFakeEdit::kClicked)
        return false;
    EditTempo();
    return true;
}

bool CToolBarTempo::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    return OnBlack(RGB(0, 255, 255), text, background);
}

bool CToolBarTempo::ApplyTempo(CSeq* song, int tempo)
{
    // The tempo is written into editEntry before the change is tried, so after a refusal the
    // caller has to restore it, as OnVScroll does. The entry's other members stay as EditTempo
    // captured them.
    editEntry.tempo = tempo;
    if (!ModifyTempoUndoable(song, editIndex, editEntry, nullptr))
        return false;
    // Views are told the time at which the edit began, which need not be the song's present Now.
    if (CTunemillDoc* doc = CTunemillDoc::FromSong(song))
        doc->NotifyViews(nullptr, 1, editTime);
    return true;
}

void CToolBarTempo::OnVScroll(int, int, QWidget*)
{
    if (!editControl || !editControl->GetEdit() || !editProperty || !m_editSong)
        return;
    // The document can close while the box is open, so the song is checked before it is used.
    if (!IsLiveDocument(CTunemillDoc::FromSong(m_editSong), m_editSong))
        return;
    // The box's text as a tempo; the property itself keeps its value until the box commits.
    CPropIntFix100 parsed(*editProperty);
    if (!parsed.Parse(editControl->GetEdit()->text().toUtf8().constData(), m_editSong))
        return;
    // Text that parses to the tempo already applied adds no undo step.
    if (parsed.m_value == editEntry.tempo)
        return;
    // Kept so that a refused change leaves editEntry equal to what the map holds, which the next
    // comparison relies on.
    const int before = editEntry.tempo;
    if (ApplyTempo(m_editSong, parsed.m_value))
        ++liveChanges;
    else
        editEntry.tempo = before;
}

void CToolBarTempo::EditTempo()
{
    CSeq* song = GetWorkingSong();
    CTunemillDoc* doc = song ? CTunemillDoc::FromSong(song) : nullptr;
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    // A set editControl means that an edit is already running, and a second one would overwrite
    // its captured state.
    if (!doc || !map || map->GetCount() == 0 || editControl)
        return;
    editTime = song->GetNow();
    editIndex = std::max(0, map->IndexAtTick(editTime));
    editEntry = map->GetEntry(editIndex);
    // For example, spinning from 12000 to 12100 and 12200 counts two changes; two undos bring back
    // 12000, and accepting 12200 then leaves one step.
    liveChanges = 0;
    editProperty = std::make_unique<CPropIntFix100>(editEntry.tempo, 800, 25000);
    m_editSong = song;
    CCellPropEditCtrl editor(song, editProperty.get());
    editor.m_bNotifyParent = true;
    // Points at a local object, so it is cleared as soon as the edit returns.
    editControl = &editor;
    const bool accepted = EditFieldInPlace(this, tempoField, editor, 1, nullptr);
    editControl = nullptr;
    m_editSong = nullptr;
    // With the document gone there is no undo history to unwind and no song to change; just the
    // property is released.
    if (!IsLiveDocument(doc, song)) {
        editProperty.reset();
        return;
    }
    // The live steps go; an accepted value comes back as the one step the user sees.
    for (int i = 0; i < liveChanges; ++i)
        doc->GetUndoHistory().Undo();
    // Nor may Redo bring the spun tempos back after a cancelled edit.
    if (liveChanges)
        doc->GetUndoHistory().DropRedo();
    liveChanges = 0;
    // editIndex and editEntry still name the entry captured at the start, even if Now has moved
    // since.
    if (accepted)
        ApplyTempo(song, editProperty->m_value);
    editProperty.reset();
}
