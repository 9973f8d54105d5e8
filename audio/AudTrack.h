// One track of the audio engine's in-memory document: its clips and mixer settings.
#pragma once

#include "QRVUtil/Dict.h"
#include "QRVUtil/WArray.h"

class CAudEvent;

class CAudTrack {
public:
    CAudTrack() = default;
    ~CAudTrack() = default; // the clips belong to the song's events, not to the track
    CAudTrack(const CAudTrack&) = delete;
    CAudTrack& operator=(const CAudTrack&) = delete;

    bool Add(CAudEvent* event) { return m_events.Add(event); }
    bool Remove(CAudEvent* event) { return m_events.Remove(event); }
    void RemoveAll() { m_events.RemoveAll(); }
    bool RemoveAt(int i);
    CAudEvent* GetAt(int i) const { return i >= 0 && i < m_events.GetCount() ? m_events.GetAt(i) : nullptr; }
    int GetLength() const { return m_events.GetCount(); }

    // Mixer settings that move between tracks with the track's properties.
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
    bool GetUseAuxBus(int bus) const;
    void SetUseAuxBus(int bus, bool use);

    // Live controller values (volume 7, pan 10, ...) by channel and controller; -1 when never set.
    void OnController(int channel, int controller, int value) { SetCurrentCtrlValue(channel, controller, value); }
    int GetCurrentCtrlValue(int channel, int controller) const;
    bool SetCurrentCtrlValue(int channel, int controller, int value);
    const CDict<int, int>& GetCtrlValDict() const { return m_ctrlValues; }

private:
    CWArray<CAudEvent*> m_events;
    CDict<int, int> m_ctrlValues;
    bool m_mute = false;
    bool m_archive = false;
    int m_volume = 101;
    int m_pan = 64;
    int m_velPlus = 0;
    int m_output = 0;
    unsigned m_auxBuses = 0;
};
