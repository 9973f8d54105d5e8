/*
 * Runs command and filter pages in modal property sheets and does the work only after DoModal
 * returns IDOK. RunCommandPageSheet leaves running the command to its caller, while the quantize,
 * groove and interpolate functions call Do themselves and return its result. The filter functions
 * share filter slots picked by number: 0 for the selection, 1 for search and 2 for replace. The
 * groove function also hands its pattern to the command through a shared current pattern, which
 * has to be set before Do.
 */
#include "editing/dialogs/CommandSheets.h"

#include "editing/CmdGrooveQuantize.h"
#include "editing/CmdInterpolate.h"
#include "editing/CmdQuantize.h"
#include "editing/Command.h"
#include "editing/EvtFilter.h"
#include "editing/EvtFilterProps.h"
#include "editing/EvtSearch.h"
#include "editing/GrooveOptions.h"
#include "editing/Selection.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "editing/dialogs/EditGrooveQuantizeDlg.h"
#include "editing/dialogs/EditQuantizeDlg.h"
#include "editing/dialogs/EvtFiltPropPage.h"
#include "editing/dialogs/SelectByTimeDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "ui/GenPropertyPage.h"
#include "ui/GenPropertySheet.h"
#include "props/PropTime.h"

namespace {

// The sheet's Audition button for a command run from its page: whether it may audition is taken
// when the sheet opens (not while a song plays); the audition is the command's own, on the
// document of the selection's song.
class CCommandAudition final : public IAuditionCommand {
public:
    // The transport is asked once, here, so the answer stays fixed while the sheet is open. The
    // command is held by reference and the selection by pointer, so both must outlive this object.
    CCommandAudition(CCommand& command, CSelection* selection)
        : m_command(command), m_selection(selection), m_canAudition(!CGenPropertySheet::IsTransportPlaying())
    {
    }
    // Needs all three: no song playing at construction, the command's own consent at this moment,
    // and a document to play on.
    bool CanAudition() override { return m_canAudition && m_command.CanAudition() && Document(); }
    bool Audition(QWidget*, CGenPropertySheet*, CTunemillDoc*) override
    {
        ISongDocument* document = Document();
        return document && m_command.Audition(document);
    }

private:
    // Looked up anew on each call rather than cached. A null selection, or a selection without a
    // song, gives null, which turns auditioning off.
    ISongDocument* Document() const
    {
        CSeq* song = m_selection ? m_selection->GetSong() : nullptr;
        return song ? ISongDocument::FromSong(song) : nullptr;
    }

    CCommand& m_command;
    CSelection* m_selection;
    bool m_canAudition;
};

} // namespace

bool RunCommandPageSheet(CCommand& command, CGenPropertyPage& page, CSelection* selection)
{
    uint8_t family[16];
    command.GetPresetClassId(family);
    // Declared before the sheet, which gets its address, so that it is destroyed after the sheet.
    // The same holds for the family buffer above.
    CCommandAudition audition(command, selection);
    CGenPropertySheet sheet(nullptr, family, &audition, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    // Only reports the choice. The command has not been run at this point except for auditions, so
    // the caller must run it on true.
    return sheet.DoModal() == IDOK;
}

bool RunQuantizeSheet(CCmdQuantize& command, CSelection* selection, CTunemillDoc* document, bool playing,
                      QWidget* parent)
{
    // This sheet gets no audition object, unlike the one in RunCommandPageSheet; the permission is
    // set on the command itself before the page is shown.
    command.SetCanAudition(!playing);
    uint8_t family[16];
    command.GetPresetClassId(family);
    CEditQuantizeDlg page;
    CGenPropertySheet sheet(document, family, nullptr, nullptr, parent, 0);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return false;
    return command.Do(selection);
}

bool RunGrooveQuantizeSheet(CCmdGrooveQuantize& command, CSelection* selection, CTunemillDoc* document,
                            bool playing, QWidget* parent)
{
    command.SetCanAudition(!playing);
    // Drops any pattern left from an earlier run before the page opens. After Cancel the current
    // pattern therefore stays null.
    SetCurrentGroovePattern(nullptr);
    uint8_t family[16];
    command.GetPresetClassId(family);
    CEditGrooveQuantizeDlg page(!playing);
    CGenPropertySheet sheet(document, family, nullptr, nullptr, parent, 0);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return false;
    CSeq* song = selection ? selection->GetSong() : nullptr;
    // The pattern is obtained only after OK, at the song's timebase, or at 480 when there is no
    // selection or song.
    GroovePatternPtr pattern = CCmdGrooveQuantize::ObtainPattern(song ? song->GetTimebase() : 480);
    // Taking the message does not end the run by itself: only a null pattern does, in the check
    // that follows.
    if (int message = TakeGrooveErrorMessageId(); message == 16419)
        WarningMessageText(QStringLiteral("Cannot read file"));
    if (!pattern) {
        WarningMessageText(QStringLiteral("Out of memory."));
        return false;
    }
    // Must come before Do, and after the null check, because the move empties the local pointer.
    SetCurrentGroovePattern(std::move(pattern));
    return command.Do(selection);
}

bool RunInterpolateSheets(CCmdInterpolate& command, CSelection* selection, CTunemillDoc* document, QWidget* parent)
{
    CEvtFiltPropPage page(selection ? selection->GetSong() : nullptr, 1);
    QString title = EvtFilterSheetTitle(1);
    CGenPropertySheet sheet(document, kEvtFilterPresetClassId, nullptr, &title, parent, 0);
    sheet.AddPage(&page);
    // One sheet and one page serve both steps, switched by title and slot. OK, Cancel, OK, OK
    // shows search, replace, search, replace and then runs the command; Cancel on the search step
    // is the only way out without running it.
    for (;;) {
        sheet.SetTitle(EvtFilterSheetTitle(1));
        page.SetSlot(1);
        if (sheet.DoModal() != IDOK)
            return false;
        // The replace slot's kinds follow the search slot's.
        EvtFilter* search = GetEvtFilter(1);
        EvtFilter* replace = GetEvtFilter(2);
        // Only these eight include flags are copied; the other settings of the replace slot stay
        // as they were. The copy is repeated each time the search step is accepted, so a changed
        // search choice reaches the replace step.
        for (int kind : {efkNote, efkKeyAft, efkControl, efkPatch, efkChanAft, efkWheel, efkRpn, efkNrpn})
            replace->include[kind] = search->include[kind];
        sheet.SetTitle(EvtFilterSheetTitle(2));
        page.SetSlot(2);
        if (sheet.DoModal() == IDOK)
            return command.Do(selection);
    }
}

namespace {

// Shared by the first search and Search Next. The callback lets RunSearch ask whether to wrap
// around, and only a Yes answer makes it return true. Only searchNotFoundFromStart brings up the
// final message; other results except searchFound return false silently.
bool Search(ISongDocument* document, bool next, QWidget* parent)
{
    ESearchResult result = RunSearch(document, next, [parent] {
        return MessageBoxText(parent,
                              QStringLiteral("No event found matching your search criteria.  Try from the beginning?"),
                              QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    if (result == searchNotFoundFromStart)
        WarningMessageText(QStringLiteral("No event matching your search criteria was found."));
    return result == searchFound;
}

} // namespace

bool RunSearchSheet(ISongDocument* document, CTunemillDoc* sheetDocument, QWidget* parent)
{
    CEvtFiltPropPage page(document ? document->GetSong() : nullptr, 1);
    QString title = EvtFilterSheetTitle(1);
    CGenPropertySheet sheet(sheetDocument, kEvtFilterPresetClassId, nullptr, &title, parent, 0);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return false;
    return Search(document, false, parent);
}

bool RunSearchNext(ISongDocument* document, QWidget* parent)
{
    return Search(document, true, parent);
}

bool RunSelectByTime(ISongDocument* document, QWidget* parent)
{
    CSelectionHolder* holder = document ? document->GetSelectionHolder() : nullptr;
    if (!holder)
        return false;
    CTrkEvtSelection* selection = holder->GetSelection();
    // The dialog edits these local copies, so Cancel leaves the selection's range untouched. Both
    // are limited to 0 through the largest signed 32-bit value.
    CPropTime from(selection->GetFrom(), 0, 2147483647);
    CPropTime thru(selection->GetThru(), 0, 2147483647);
    CSelectByTimeDlg dialog(&from, &thru, true, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    SelectByTime(document, from.m_value, thru.m_value);
    return true;
}

bool RunSelectByFilterSheet(ISongDocument* document, CTunemillDoc* sheetDocument, QWidget* parent)
{
    CSelectionHolder* holder = document ? document->GetSelectionHolder() : nullptr;
    if (!holder)
        return false;
    CEvtFiltPropPage page(document->GetSong(), 0);
    QString title = EvtFilterSheetTitle(0);
    CGenPropertySheet sheet(sheetDocument, kEvtFilterPresetClassId, nullptr, &title, parent, 0);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return false;
    // The filter is switched on before it is reapplied, and the change is announced last, so that
    // listeners find the selection already filtered.
    holder->GetSelection()->SetFilterActive(true);
    holder->GetSelection()->ReapplyFilter();
    holder->NotifyChanged(nullptr);
    return true;
}
