// One track of the audio engine's in-memory document: its clips at their sample positions and
// its mixer settings. The settings a song track also has (mute, archive, output, velocity offset,
// volume, pan) are the song's, which its bridge stores here as they change: a play list or an
// offline mix is built from them. What playback hears of a change at once reaches the transport
// another way (a live controller through OnController, a mute through CAudTransport::OnTrackMute).
#pragma once

#include "QRVUtil/Dict.h"

#include <cstdint>
#include <vector>

class CAudEvent;
class CAudTrack;

// Told of a track's live changes: the transport that may play or scrub it (the engine's, set on
// each track the song's bridge makes and on the song's document).
class IAudTrackAdvise {
public:
    virtual void OnTrackScrubAudible(const CAudTrack* track, bool audible) = 0;
    virtual void OnTrackController(CAudTrack* track, int channel, int controller, int value) = 0;
    // The sample rate of the device layer the track would play on (0 without one).
    virtual int GetDeviceRate() const = 0;

protected:
    ~IAudTrackAdvise() = default;
};

class CAudTrack {
public:
    // A clip at its sample position: the song sample its hot spot plays at. Its audio begins
    // at position - hot spot - anchor point.
    struct Entry {
        int64_t position;
        CAudEvent* event;
    };
    // A span of the track where one clip plays alone (Flatten).
    struct Piece {
        int64_t start, end;
        CAudEvent* event;
    };

    CAudTrack() = default;
    ~CAudTrack() = default; // the clips belong to the song's events, not to the track
    CAudTrack(const CAudTrack&) = delete;
    CAudTrack& operator=(const CAudTrack&) = delete;

    bool Add(CAudEvent* event) { return Add(0, event); }
    bool Add(int64_t position, CAudEvent* event);
    // Removes the clip (at that position, when one is given); false when it is not there.
    bool Remove(CAudEvent* event);
    bool Remove(int64_t position, CAudEvent* event);
    void RemoveAll() { m_entries.clear(); }
    bool RemoveAt(int i);
    CAudEvent* GetAt(int i) const { return i >= 0 && i < GetLength() ? m_entries[static_cast<size_t>(i)].event : nullptr; }
    int64_t GetPositionAt(int i) const { return i >= 0 && i < GetLength() ? m_entries[static_cast<size_t>(i)].position : 0; }
    int GetLength() const { return static_cast<int>(m_entries.size()); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // Where a clip's audio begins on the song's sample line.
    static int64_t AudioStart(const Entry& e);
    // The first sample after the last clip's audio (0 without clips).
    int64_t GetDuration() const;
    // Orders the clips by where their audio begins.
    void Sort();
    // The track as spans in time order where a single clip plays: where clips overlap, the one
    // that begins later covers the earlier one.
    std::vector<Piece> Flatten(int64_t from, int64_t to) const;

    // Mixes the track's clips over [from, thru) of the song's samples into the target's audio (a
    // new store file of 32-bit float, so that a sum louder than full scale keeps its peaks), as
    // many channels as its widest clip (a narrower clip on every channel). Polyphonic: every clip
    // sums in; monophonic: where clips overlap the later one cuts the earlier off (Flatten). Each
    // clip sounds with its volume and volume envelope, raised by 127 / (127 - velocity offset) so
    // that a clip of velocity 127 - offset reaches full; the track's volume is a velocity-law gain
    // (103 and none unity). False with the engine's last error set (clips at different rates, a cancel, a
    // failed write), the target then unchanged.
    bool Mixdown(CAudEvent* target, int64_t from, int64_t thru, bool polyphonic) const;

    // Who hears of the track's scrub mark and live controllers (null for none).
    void SetAdvise(IAudTrackAdvise* advise) { m_advise = advise; }
    IAudTrackAdvise* GetAdvise() const { return m_advise; }

    // Mixer settings that move between tracks with the track's properties. Each setter stores
    // only. Volume and pan are MIDI values, -1 for none (then the track's current controller
    // value, else full volume and the centre).
    void CopyPropsTo(CAudTrack* other) const;
    bool GetMute() const { return m_mute; }
    void SetMute(bool mute) { m_mute = mute; }
    int GetVolume() const { return m_volume; }
    void SetVolume(int volume) { m_volume = volume; }
    int GetPan() const { return m_pan; }
    void SetPan(int pan) { m_pan = pan; }
    int GetVelPlus() const { return m_velPlus; }
    void SetVelPlus(int velPlus) { m_velPlus = velPlus; }
    int GetOutputChannel() const { return m_output; }
    void SetOutputChannel(int output) { m_output = output; }
    bool GetArchive() const { return m_archive; }
    void SetArchive(bool archive) { m_archive = archive; }
    // While scrubbing a muted track is heard all the same when marked audible (the scrub tool's
    // row under the mouse, with every other row muted).
    bool GetScrubAudible() const { return m_scrubAudible; }
    void SetScrubAudible(bool audible);
    bool GetUseAuxBus(int bus) const;
    void SetUseAuxBus(int bus, bool use);

    // Live controller values (volume 7, pan 10, ...) by channel and controller; -1 when never set.
    // User-interface thread only: the engine's live sends set them there (a console move, and the
    // track defaults and search back of a start or seek, run by the thread that starts playback);
    // the play thread renders a playing clip's controllers into the output blocks, never here.
    void OnController(int channel, int controller, int value);
    int GetCurrentCtrlValue(int channel, int controller) const;
    bool SetCurrentCtrlValue(int channel, int controller, int value);
    const CDict<int, int>& GetCtrlValDict() const { return m_ctrlValues; }

private:
    std::vector<Entry> m_entries;
    CDict<int, int> m_ctrlValues;
    bool m_mute = false;
    bool m_archive = false;
    bool m_scrubAudible = false;
    int m_volume = -1;
    int m_pan = -1;
    int m_velPlus = 0;
    int m_output = 0;
    unsigned m_auxBuses = 0;
    IAudTrackAdvise* m_advise = nullptr;
};
