/*
 * Turns a track's stored values into the words its grid cells show. One switch picks the text by
 * column kind, asking the instrument assigned to the port and channel for bank and patch names and
 * the song's transport for port names. The record source takes two steps: one function decides the
 * kind and its value, and another formats that pair.
 */
#include "views/track/TrackCellText.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/PlayTransport.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "props/PropTimeOfs.h"
#include "views/track/TrackColumn.h"
#include "views/base/ViewTransport.h"

#include <climits>

namespace {

constexpr int kNotApplicableId = 16740;

std::string NotApplicable()
{
    const char* text = GetResString(GetResourceModule(), kNotApplicableId);
    return text ? text : "n/a";
}

// Null when the port and channel have no instrument assigned, so callers must test the list before
// using it.
CNameList* PatchNamesOf(const CTrack* track)
{
    CInstrument* instrument = GetAssignedInstrument(track->GetPort(), track->GetChannel());
    return instrument ? instrument->GetPatchNames(track->GetBank()) : nullptr;
}

// Negative values stand for unset; 0 is a real setting and prints as "0".
std::string SignedOrDashes(int value)
{
    return value < 0 ? std::string("---") : std::to_string(value);
}

} // namespace

std::string FormatTrackCellText(int kind, CTrack* track)
{
    if (!track)
        return {};
    const bool audio = CTrack::IsAudioPort(track->GetPort());
    switch (kind) {
    case ColName:
        return track->GetName();
    case ColKeyPlus:
        return audio ? NotApplicable() : std::to_string(track->GetKeyPlus());
    case ColVelPlus:
        return std::to_string(track->GetVelPlus());
    case ColTimePlus: {
        if (audio)
            return NotApplicable();
        std::string out;
        CPropTimeOfs(track->GetTimeOffset(), INT_MIN, INT_MAX).Format(out, track->GetSeq());
        return out;
    }
    case ColPort:
        // An audio port shows the transport's name alone; a MIDI port goes through FormatPortName,
        // which adds the number and may prefer an instrument's name.
        return audio ? SongTransport(track->GetSeq()).GetPortName(track->GetPort())
                     : FormatPortName(SongTransport(track->GetSeq()), track->GetPort(), track->GetChannel());
    case ColChannel:
        // Channels are stored from 0 and shown from 1, so 9 reads "10".
        return track->GetChannel() < 0 ? std::string("--") : std::to_string(track->GetChannel() + 1);
    case ColBank: {
        if (track->GetBank() < 0)
            return "---";
        std::string text = std::to_string(track->GetBank());
        // Bank 3 with a list named "Drums" reads "3-Drums"; without a list, or with a nameless
        // one, it stays "3".
        if (CNameList* list = PatchNamesOf(track); list && !list->GetName().empty())
            text += "-" + list->GetName();
        return text;
    }
    case ColPatch: {
        // The audio engine names no material types yet; the number stands for it.
        if (audio)
            return std::to_string(track->GetPatch());
        CNameList* list = PatchNamesOf(track);
        if (!list)
            return track->GetPatch() < 0 ? std::string("---") : std::to_string(track->GetPatch());
        // Once a list exists the number is no longer a fallback: a patch without a name there
        // leaves the cell empty.
        const char* name = list->GetItemName(track->GetPatch());
        return name ? name : std::string();
    }
    case ColVolume:
        return SignedOrDashes(track->GetVolume());
    case ColPan:
        return SignedOrDashes(track->GetPan());
    case ColSize:
        return std::to_string(track->GetEventCount());
    default:
        return {};
    }
}

std::string FormatPortName(const IPlayTransport& transport, int port, int channel)
{
    std::string text = std::to_string(port + 1) + "-";
    if (channel >= 0) {
        CInstrument* instrument = GetAssignedInstrument(port, channel);
        // The default instrument says nothing particular about the port, so it falls through to
        // the port's own name, as does an unassigned channel.
        if (instrument && instrument != GetDefaultInstrument())
            return text + instrument->GetName();
    }
    return text + transport.GetPortName(port);
}

std::string FormatMidiSource(uint32_t mask)
{
    // The omni bit wins over any channel bits set beside it.
    if (mask & CTrack::AllMidiChannels)
        return "MIDI Omni";
    std::string text = "MIDI Chn.";
    // Bit 0 is channel 1. Mask 0x5 appends " 1," and " 3,", and dropping the last comma gives
    // "MIDI Chn. 1, 3". An empty mask leaves just "MIDI Chn.".
    for (int channel = 0; channel < 16; ++channel)
        if (mask & (1u << channel))
            text += " " + std::to_string(channel + 1) + ",";
    if (!text.empty() && text.back() == ',')
        text.pop_back();
    return text;
}

// The order of the tests is the priority: an audio input (anything but -1) hides MIDI channels,
// and the current track's default applies only when neither is set. With SourceNone, value is not
// written, so callers must look at the kind first.
ESourceKind GetSourceKind(CSeq* song, int track, int currentTrack, int32_t& value)
{
    CTrack* t = song ? song->GetTrack(track) : nullptr;
    if (t && t->GetAudioInput() != -1) {
        value = t->GetAudioInput();
        return SourceAudio;
    }
    if (t && t->GetMidiInputChannels() != 0) {
        value = static_cast<int32_t>(t->GetMidiInputChannels());
        return SourceMidi;
    }
    if (track == currentTrack) {
        value = 0;
        return SourceCurrentOmni;
    }
    return SourceNone;
}

std::string FormatSourceText(ESourceKind kind, int32_t value, const IPlayTransport& transport)
{
    switch (kind) {
    case SourceAudio:
        return transport.GetAudioInputDescription(value);
    case SourceMidi:
        return FormatMidiSource(static_cast<uint32_t>(value));
    case SourceCurrentOmni:
        return "MIDI Omni";
    default:
        return {};
    }
}
