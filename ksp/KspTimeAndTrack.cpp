// meas, beat, tick and makeTime on the song's meter map; the current track.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"

#include <cstring>

namespace {

// Converts between ticks and measure, beat and tick through the song's meter map, and reads or
// sets the current track. The two helpers turn an absent document, song or map into an error
// carrying the called function's name, so handlers use the returned reference without null checks.
// Arguments are fetched before the helper runs, so a bad argument is reported ahead of a missing
// document.
CMeterKeyMap& MeterMap(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    CSeq* song = document ? document->GetSong() : nullptr;
    if (!song || !song->GetMeterKeyMap())
        KspRaise(KSP_ERR_MISC, name);
    return *song->GetMeterKeyMap();
}

CTunemillDoc& Document(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document)
        KspRaise(KSP_ERR_MISC, name);
    return *document;
}

}  // namespace

KspValue KspTimePart(int, char** tokens, CKspSymbolTable& table)
{
    // The upper limit keeps the later cast to int from turning negative.
    uint32_t time = KspFetchDword(tokens[1], table, 0, INT32_MAX);
    int measure = 0, beat = 0, tick = 0;
    MeterMap(table, tokens[0]).TicksToMBT(static_cast<int>(time), measure, beat, tick);
    if (std::strcmp(tokens[0], "meas") == 0)
        return KspValue::Long(measure);
    if (std::strcmp(tokens[0], "beat") == 0)
        return KspValue::Long(beat);
    // Reached for any name other than meas and beat.
    return KspValue::Long(tick);
}

KspValue KspMakeTime(int, char** tokens, CKspSymbolTable& table)
{
    int measure = KspFetchInt(tokens[1], table, 1, 32767);
    int beat = KspFetchInt(tokens[2], table, 1, 32767);
    // Unlike measure and beat, which start at 1, the tick may be zero or negative.
    int tick = KspFetchInt(tokens[3], table, -32768, 32767);
    return KspValue::Dword(static_cast<uint32_t>(MeterMap(table, tokens[0]).MBTToTicks(measure, beat, tick)));
}

KspValue KspSetCurrentTrack(int, char** tokens, CKspSymbolTable& table)
{
    int number = KspFetchInt(tokens[1], table, 0, 255);
    return KspValue::Long(Document(table, tokens[0]).SetCurrentTrack(number));
}

KspValue KspGetCurrentTrack(int, char** tokens, CKspSymbolTable& table)
{
    return KspValue::Long(Document(table, tokens[0]).GetCurrentTrack());
}
