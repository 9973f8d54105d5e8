/*
 * Shows the clone options for the document's current track and, on OK, records the command text
 * and performs the clone. The dialog edits property objects through the pointers bound in its
 * constructor, so RunCloneTrackDialog reads the answers from its own statics afterwards.
 */
#include "editing/dialogs/CloneDlg.h"

#include "editing/CloneTrack.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "editing/KspRecordText.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QLabel>
#include <QLineEdit>

CCloneDlg::CCloneDlg(CProperty* const props[3], QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Clone"));
    BindProperty(kEventsId, props[0]);
    BindProperty(kPropertiesId, props[1]);
    BindProperty(kToTrackId, props[2]);
    AddCheckBox(kEventsId, tr("&Events"), CRect(10, 10, 160, 30));
    AddCheckBox(kPropertiesId, tr("&Properties"), CRect(10, 34, 160, 54));
    // Created before its label, which needs the edit as its buddy.
    QLineEdit* to = AddEdit(kToTrackId, CRect(85, 62, 150, 84));
    AddStatic(0, tr("&To Track:"), CRect(10, 65, 83, 83))->setBuddy(to);
    AddButton(IDOK, tr("OK"), CRect(175, 10, 250, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(175, 40, 250, 64));
    AddButton(ID_HELP, tr("Help"), CRect(175, 70, 250, 94));
    SetClientSize(260, 104);
}

bool RunCloneTrackDialog(ISongDocument* document, QWidget* parent)
{
    // A null document, a missing song or a missing current track all end in the same early return,
    // before any dialog appears.
    CSeq* song = document ? document->GetSong() : nullptr;
    CTrack* current = song ? song->GetTrack(document->GetCurrentTrack()) : nullptr;
    if (!current)
        return false;
    // Kept for the program run; each use starts from the current track's own proposal.
    static CPropBool events(1), properties(1);
    // Starts at 1 and accepts 1 to 256, the one-based numbers the user sees.
    static CPropInt destination(1, 1, 256);
    const bool hasClips = !current->GetStreams().IsEmpty();
    // A track without clips starts with events off, and the call at the end ignores the box in
    // that case even if the user ticks it.
    events.m_value = hasClips ? 1 : 0;
    properties.m_value = 1;
    destination.m_value = ProposedCloneDestination(document);
    CProperty* const props[3] = {&events, &properties, &destination};
    CCloneDlg dlg(props, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    KspRecordText("(TrackClone %d %d %d)", events.m_value, properties.m_value, destination.m_value);
    // The clone function takes a zero-based track, so a typed 5 is passed as 4.
    return CloneCurrentTrack(document, hasClips && events.m_value != 0, properties.m_value != 0,
                             destination.m_value - 1);
}
