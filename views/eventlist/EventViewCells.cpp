// The text of each cell of the event list, by column and kind.
#include "views/eventlist/EventView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "props/PropDur.h"
#include "props/PropHMSF.h"
#include "props/PropLyric.h"
#include "props/PropMBT.h"
#include "props/PropPitch.h"
#include "props/PropRPN.h"
#include "props/PropSysx.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <cstdio>

namespace {

// A missing string becomes an empty one here, because a std::string must not be built from a null
// pointer.
std::string Res(int id)
{
    const char* s = GetResString(GetResourceModule(), id);
    return s ? s : "";
}

std::string Number(int value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

} // namespace

// Finds the key signature by which a note's pitch is spelled: the map entry for the time, shifted
// by the track's key offset. With no song, no map or an empty map it answers 0. FormatCell and the
// pitch editor in HandleCellKey both use it, so a pitch is shown and edited under the same
// signature.
int CEventView::KeySignatureAt(int32_t time, CTrack* track) const
{
    CSeq* song = GetSong();
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map || map->GetCount() == 0)
        return 0;
    // A negative index, for a time before the first entry, is raised to 0 so that the first entry
    // applies.
    int sig = map->GetEntry(std::max(0, map->IndexAtTick(time))).key;
    const int k = track ? track->GetKeyPlus() : 0;
    // Whole octaves leave the signature as it is; the folding below would turn a 6 into -6.
    // Otherwise the sum is folded into -6..5. With sig 0 and k 2 it is 1216, the remainder by 12
    // is 4, and the result is -2. The 1206 is 100 * 12 + 6: it centres the range and keeps the sum
    // positive for negative offsets.
    if (k % 12 != 0)
        sig = ((sig + 5 * k + 1206) % 12) - 6;
    return sig;
}

// Resets all three outputs first, then picks the text by column and, for columns 6 to 8, by event
// kind. A pair of column and kind without a case leaves the text empty. The return value is the
// text's length in bytes. A kind given a new value here needs a matching case in HandleCellKey to
// be editable.
int CEventView::FormatCell(CTrack* track, const CEvent& event, int column, std::string& text, bool& rightAlign,
                           bool& clip)
{
    text.clear();
    rightAlign = true;
    clip = false;
    CSeq* song = GetSong();
    const int type = event.GetType();
    // A track channel of 0 or more overrides the event's own one, but only for finding the
    // instrument whose names are shown. Column 4 still shows the channel stored in the event.
    const int channel = track && track->GetChannel() >= 0 ? track->GetChannel() : event.GetChannel();
    CInstrument* instrument = track ? GetAssignedInstrument(track->GetPort(), channel) : nullptr;
    switch (column) {
    case 0:
        rightAlign = false;
        break;
    case 1:
        if (track)
            text = Number(track->GetNumber() + 1);
        break;
    case 2:
        CPropHMSF(event.GetTime(), 0, 0x7FFFFFFF).Format(text, song);
        break;
    case 3:
        CPropMBT(event.GetTime(), 0, 0x7FFFFFFF).Format(text, song);
        break;
    case 4:
        text = event.HasChannel() ? Number(event.GetChannel() + 1) : Res(16740);
        break;
    case 5:
        rightAlign = false;
        text = Res(KindNameId(type));
        break;
    case 6:
        switch (type) {
        case CEvent::Text:
        case CEvent::MciCmd:
        case CEvent::Expression:
        case CEvent::Chord:
            rightAlign = false;
            // An event without text keeps the cell empty.
            if (const char* s = event.GetText())
                text = s;
            break;
        case CEvent::Lyric:
            rightAlign = false;
            CPropLyric(event.GetText() ? event.GetText() : "", 0xFFFF).Format(text, song);
            break;
        case CEvent::Audio:
            rightAlign = false;
            if (CAudEvent* audio = event.GetAudEvent())
                text = audio->GetDescription();
            break;
        case CEvent::Hairpin:
            rightAlign = false;
            text = Res(event.IsCrescendo() ? 16856 : 16857);
            break;
        case CEvent::SysxData:
            rightAlign = false;
            CPropSysx(event.GetSysxLength(), event.GetSysxData()).Format(text, song);
            break;
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            rightAlign = false;
            clip = true;
            const int number = event.GetParamNumber();
            CNameList* names = instrument ? (type == CEvent::Rpn ? instrument->GetRpnNames() : instrument->GetNrpnNames())
                                          : nullptr;
            // The instrument's own name wins; a number it does not name is formatted by the
            // property class instead.
            if (names && names->HasItem(number))
                text = names->LookupItem(number);
            else
                CPropRPN(number, 0).Format(text, song);
            break;
        }
        case CEvent::Note:
        case CEvent::KeyAft: {
            rightAlign = false;
            clip = true;
            const int key = event.GetKey();
            const int sig = KeySignatureAt(event.GetTime(), track);
            // Note names depend on the bank and patch of the track, so an event without a track
            // gets none.
            CNameList* names = instrument && track ? instrument->GetNoteNames(track->GetBank(), track->GetPatch()) : nullptr;
            if (names) {
                // A diatonic list needs the stored spelling and the key signature to choose
                // between names of one key; any other list is looked up by key alone.
                const char* name = names->IsDiatonic()
                    ? names->GetPitchName(key, static_cast<IDiatonicString::EnharmonicSpelling>(event.GetSpelling()), sig)
                    : names->LookupItem(key);
                if (name)
                    text = name;
            }
            // Catches both a missing name list and a list without a name for this key. The key
            // sits in the low byte and the spelling above it: key 60 with spelling 1 gives 316.
            if (text.empty())
                CPropPitch(key | event.GetSpelling() << 8, sig).Format(text, song);
            break;
        }
        case CEvent::Control: {
            rightAlign = false;
            clip = true;
            CNameList* names = instrument ? instrument->GetControllerNames() : nullptr;
            const char* name = names && names->HasItem(event.GetData1()) ? names->LookupItem(event.GetData1()) : nullptr;
            text = name ? name : Number(event.GetData1());
            break;
        }
        case CEvent::Patch: {
            rightAlign = false;
            // Indexed by the bank method 0..3. The ids are not in rising order, so they can't be
            // replaced by adding the method to a base id. Another method value leaves the cell
            // empty.
            static const int kMethods[] = {16571, 16573, 16572, 16574};
            const int method = event.GetBankMethod();
            if (method >= 0 && method <= 3)
                text = Res(kMethods[method]);
            break;
        }
        case CEvent::ChanAft:
            text = Number(event.GetData1());
            break;
        case CEvent::Wheel:
            // The stored wheel value has its centre at 8192: 8192 shows as 0, 0 as -8192 and 16383
            // as 8191. HandleCellKey adds the 8192 back.
            text = Number(event.GetWheelValue() - 8192);
            break;
        case CEvent::SysxBank:
            text = Number(event.GetData1());
            break;
        default:
            break;
        }
        break;
    case 7:
        switch (type) {
        case CEvent::Note:
        case CEvent::KeyAft:
            // The mask keeps the top bit of the byte out of the shown value, which is thus 0..127.
            text = Number(event.GetData2() & 0x7F);
            break;
        case CEvent::Audio:
            text = Number(event.GetAudioVelocity());
            break;
        case CEvent::Rpn:
        case CEvent::Nrpn:
            CPropRPN(event.GetParamValue(), 0).Format(text, song);
            break;
        case CEvent::Control:
            text = Number(event.GetData2());
            break;
        case CEvent::Patch:
            // A bank of -1 means that none is set; ChangeKind gives it to an event newly turned
            // into a patch.
            text = event.GetBank() == -1 ? std::string("---") : Number(event.GetBank());
            break;
        default:
            break;
        }
        break;
    case 8:
        switch (type) {
        case CEvent::Note:
        case CEvent::Hairpin:
            CPropDur(static_cast<uint16_t>(event.GetDuration())).Format(text, song);
            break;
        case CEvent::Audio:
            if (CAudEvent* audio = event.GetAudEvent()) {
                rightAlign = false;
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, GetResString(GetResourceModule(), 16979),
                              static_cast<long>(audio->GetDuration()));
                text = buffer;
            }
            break;
        case CEvent::Patch: {
            rightAlign = false;
            // Patch names are looked up by the event's bank, not the track's. A patch without a
            // name leaves the cell empty rather than showing its number.
            CNameList* names = instrument ? instrument->GetPatchNames(event.GetBank()) : nullptr;
            const int patch = event.GetData1() & 0x7F;
            if (names && names->HasItem(patch))
                text = names->LookupItem(patch);
            break;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    return static_cast<int>(text.size());
}
