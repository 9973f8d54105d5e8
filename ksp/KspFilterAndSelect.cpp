// The event filter's setters, search and TrackSelect, from a program.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/EvtFilter.h"
#include "editing/EvtSearch.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <cstring>

namespace {

// The selection's filter slot may have changed: the selection sees the events it passes now.
void Reapply(CKspSymbolTable& table)
{
    if (CTunemillDoc* document = table.GetDocument())
        if (CTrkEvtSelection* selection = document->GetSelection())
            selection->ReapplyFilter();
}

}  // namespace

KspValue KspSetFilter(int, char** tokens, CKspSymbolTable& table)
{
    // Unknown slots, kinds and range indexes are ignored, as the filter's setters ignore them.
    const int slot = KspFetchInt(tokens[1], table);
    if (std::strcmp(tokens[0], "ResetFilter") == 0) {
        ResetEvtFilters(slot, KspFetchInt(tokens[2], table));
    } else if (std::strcmp(tokens[0], "SetFilterKind") == 0) {
        const int kind = KspFetchInt(tokens[2], table);
        SetEvtFilterKind(slot, kind, KspFetchInt(tokens[3], table));
    } else {
        const int index = KspFetchInt(tokens[2], table);
        const bool inside = KspFetchInt(tokens[3], table) != 0;
        const int low = KspFetchLong(tokens[4], table);
        SetEvtFilterRange(slot, index, inside, low, KspFetchLong(tokens[5], table));
    }
    Reapply(table);
    return KspValue::Nil();
}

KspValue KspTrackSelect(int count, char** tokens, CKspSymbolTable& table)
{
    if (count - 1 != 2)
        KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    const int on = KspFetchInt(tokens[1], table, -1, 1);
    const int number = KspFetchInt(tokens[2], table, -1, 32767);
    CTunemillDoc* document = table.GetDocument();
    CTrkEvtSelection* selection = document ? document->GetSelection() : nullptr;
    if (!selection)
        KspRaise(KSP_ERR_MISC, tokens[0]);
    auto apply = [&](int track) {
        selection->SelectTrack(track, on == -1 ? !selection->IsTrackSelected(track, false) : on == 1);
    };
    if (number == -1) {
        const CDict<int, CTrack*>& tracks = document->GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            apply(tracks.GetKeyAt(i));
    } else {
        apply(number);
    }
    return KspValue::Nil();
}

// GotoSearch with its one argument (not evaluated): the search from Now without the question
// whether to go on from the start; the answer is the search's result (0 found, Now moved there,
// 1 not found). GotoSearchNext takes no arguments (without them it is the menu command).
KspValue KspGotoSearch(int count, char** tokens, CKspSymbolTable& table)
{
    if (count - 1 != 1 || std::strcmp(tokens[0], "GotoSearchNext") == 0)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    CTunemillDoc* document = table.GetDocument();
    if (!document)
        KspRaise(KSP_ERR_MISC, tokens[0]);
    return KspValue::Long(RunSearch(document, false, nullptr));
}
