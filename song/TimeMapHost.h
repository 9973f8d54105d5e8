// What the tempo map and the meter/key map need of the song that owns them.
// The song implements it; a map created without a host counts 120 ticks per quarter at 44100 Hz.
#pragma once

class CSeq;
class CTempoMap;
class CMeterKeyMap;

class ITimeMapHost {
public:
    // The song itself, for callers that reach the song through one of its maps.
    virtual CSeq* GetHostSong() { return nullptr; }
    // Ticks per quarter note.
    virtual int GetHostTimebase() const = 0;
    // Sample rate of the song's audio document; a conversion with rate 0 uses it.
    virtual int GetHostSampleRate() const { return 44100; }
    virtual CMeterKeyMap* GetHostMeterKeyMap() { return nullptr; }

    // True, with the song's now time, while the transport plays this song on the internal clock:
    // only then must a tempo edit reach the sequencer core (CTempoMap::GetSoundingTempo).
    virtual bool GetHostPlayingNow(int& now)
    {
        (void)now;
        return false;
    }

    // The tempo map changed: the audio bridge recomputes the sample positions of audio clips.
    virtual void OnTempoMapChanged(CTempoMap& map) { (void)map; }
    // SMPTE settings and the selected tempo ratio are handed on to the audio transport and the
    // transport's clock.
    virtual void OnSmpteFormatChanged(int format) { (void)format; }
    virtual void OnSmpteOffsetChanged(int hours, int minutes, int seconds, int frames, int subframes)
    {
        (void)hours, (void)minutes, (void)seconds, (void)frames, (void)subframes;
    }
    virtual void OnTempoRatioChanged(int ratio) { (void)ratio; }

protected:
    ~ITimeMapHost() = default;
};
