// Presets loaded ahead of playback (see SoundFontPresets.h).
#include "engine/SoundFontPresets.h"

#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "engine/core/SoundFontSynth.h"
#include "song/Event.h"
#include "song/PatchMessages.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <array>
#include <map>
#include <vector>

namespace {

// What one synthesizer will be asked: the bank controller 0 last chose on each channel, walking
// the tracks in order, and every program change met.
struct SynthWalk {
    std::array<int, 16> bank{};
    std::vector<CSoundFontSynth::PresetUse> uses;

    // A bank choice lasts on its channel until the next controller 0. After value 5 on channel 2,
    // patch 10 there is noted as {2, 5, 10}; without any bank choice the bank is 0. A negative
    // patch is skipped.
    void Message(const CEvent& e, int channel)
    {
        if (e.GetType() == CEvent::Control && e.GetParamNumber() == 0)
            bank[channel] = e.GetParamValue();
        else if (e.GetType() == CEvent::Patch && e.GetPatch() >= 0)
            uses.push_back({channel, bank[channel], e.GetPatch() & 127});
    }

    // A patch event can carry its own bank, so it is first split into the messages it stands for;
    // a bank select among them then updates the channel before the program change is noted.
    void Event(const CEvent& e, int channel)
    {
        if (e.GetType() != CEvent::Patch) {
            Message(e, channel);
            return;
        }
        CEvent messages[3];
        const int n = PatchEventToMessages(e, messages);
        for (int i = 0; i < n; ++i)
            Message(messages[i], channel);
    }
};

}  // namespace

// Runs in two passes: the first makes an empty walk for each open synthesizer, the second fills
// the walks from the song's tracks. Ports that share a synthesizer share its walk.
void PreloadSongPresets(ISeqCore& core, const CMidiPorts& ports, const CSeq& song, bool replace)
{
    std::map<CSoundFontSynth*, SynthWalk> walks;
    // Every open synthesizer is asked, a song that plays nothing on it too: with replace, that
    // lets go of what the last song chose.
    for (int port = 0; port < ports.GetMidiOutPortCount(); ++port)
        if (CMidiOutDev* out = ports.GetMidiOutPort(port))
            if (CSoundFontSynth* synth = out->IsOpen() ? core.GetSoundFontSynth(out->GetId()) : nullptr)
                walks[synth];
    if (walks.empty())
        return;
    const auto& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const CTrack* track = tracks.GetValueAt(i);
        if (!track || !CTrack::IsMidiPort(track->GetPort()) || track->GetPort() >= ports.GetMidiOutPortCount())
            continue;
        CMidiOutDev* out = ports.GetMidiOutPort(track->GetPort());
        // Looks up without inserting, so a track whose port has no open synthesizer is left out.
        auto walk = out ? walks.find(core.GetSoundFontSynth(out->GetId())) : walks.end();
        if (walk == walks.end())
            continue;
        // A track channel of 0 or more overrides the channel of its events; a negative one leaves
        // them their own, and the track's own patch then goes to channel 0.
        const int forced = track->GetChannel();
        // The track's own patch comes before its clips, so that its bank holds for later program
        // changes that choose none.
        if (track->GetPatch() != -1) {
            CEvent patch;
            patch.Init(CEvent::Patch, 0);
            patch.SetPatch(track->GetPatch());
            patch.SetBank(track->GetBank());
            patch.SetBankMethod(track->GetBankMethod());
            walk->second.Event(patch, forced >= 0 ? forced & 15 : 0);
        }
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            const CStream* clip = clips.GetAt(c);
            for (int e = 0; clip && e < clip->GetEventCount(); ++e) {
                const CEvent* event = clip->GetEventPtr(e, nullptr);
                if (event && event->HasChannel())
                    walk->second.Event(*event, forced >= 0 ? forced & 15 : event->GetChannel());
            }
        }
    }
    for (auto& [synth, walk] : walks)
        synth->PreloadPresets(std::move(walk.uses), replace);
}
