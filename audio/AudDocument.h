// The audio engine's in-memory document of one song: format, loop, tracks and live controller values.
#pragma once

#include <cstdint>

#include "QRVUtil/Dict.h"
#include "audio/AudFxLoop.h"
#include "audio/AudMixAutomation.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAudTrack;
class IAudTrackAdvise;

class CAudDocument {
public:
    enum { DefaultSampleRate = 44100, DefaultBitDepth = 16 };

    // Null when out of memory. Documents are freed with Destroy.
    static CAudDocument* Create();
    // A new document with this one's format and loop, without tracks.
    CAudDocument* CreateCopy() const;
    static void Destroy(CAudDocument* doc);

    // Exchanges format and loop; the tracks stay where they are.
    void SwapPropsWith(CAudDocument* other);

    // The rate the song's audio is kept at: the device's when a device set it, else the rate of
    // the audio a project holds or of the first file imported (the default until then). Playback
    // converts it to the device's rate; only imports convert what they bring in to it.
    int GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(int rate)
    {
        m_sampleRate = rate;
        m_rateSet = true;
    }
    // False while neither a device nor any audio has set the rate: the next import keeps its
    // file's rate and sets it.
    bool IsSampleRateSet() const { return m_rateSet; }
    int GetBitDepth() const { return m_bitDepth; }
    void SetBitDepth(int bits) { m_bitDepth = bits; }

    void SetLoop(int64_t from, int64_t thru) { m_loopFrom = from; m_loopThru = thru; }
    int64_t GetLoopFrom() const { return m_loopFrom; }
    int64_t GetLoopThru() const { return m_loopThru; }

    // Who plays the document: told of its tracks' live changes and asked the device's rate (the
    // advise the song's bridge sets on the tracks it makes; null for none).
    void SetAdvise(IAudTrackAdvise* advise) { m_advise = advise; }
    IAudTrackAdvise* GetAdvise() const { return m_advise; }

    // Tracks by number; the document owns them.
    CAudTrack* GetTrack(int number) const;
    const CDict<int, CAudTrack*>& GetTracks() const { return m_tracks; }
    // Makes the document hold a track under the number (made when missing); null when out of memory.
    CAudTrack* SetTrack(int number);
    bool DestroyTrack(int number);
    // Holds another document's track under the number without owning it (a scrub's private
    // document plays the song's tracks); false when the number is taken or out of memory.
    bool BorrowTrack(int number, CAudTrack* track);
    // Lets every borrowed track go, destroying none of them.
    void ReleaseBorrowedTracks();
    bool RenumberTrack(int oldNumber, int newNumber);
    // Hands the track of this number over to another document (replacing whatever it held there).
    bool SwapTrackDocument(int number, CAudDocument* other);

    // Controller values of the engine's outputs by channel and controller; -1 when never set.
    // User-interface thread only, as a track's (the transport's OnChannelsController is a live send).
    int GetCurrentCtrlValue(int channel, int controller) const;
    bool SetCurrentCtrlValue(int channel, int controller, int value);
    // Every value set, keyed by channel above the controller byte (as the tracks key theirs).
    const CDict<int, int>& GetCtrlValDict() const { return m_ctrlValues; }

    // The aux buses: as many as the engine the song was made under mixes (its Audio Options, handed
    // over when the document is made, before any file is read into it); the default without an
    // engine. Null outside them.
    int GetFxLoopCount() const { return m_loopCount; }
    void SetFxLoopCount(int count);
    CAudFxLoop* GetFxLoop(int index);
    const CAudFxLoop* GetFxLoop(int index) const;

    // Envelopes the song's controllers build when the document becomes the play document.
    CAudMixAutomation* GetMixAutomation() { return &m_mix; }
    const CAudMixAutomation* GetMixAutomation() const { return &m_mix; }

    // What the effect host keeps for the document (the effect chains of its tracks, buses and
    // outputs, AudInsert.h): opaque here, freed with the document.
    class CFxExtension {
    public:
        virtual ~CFxExtension() = default;
        virtual void DestroyTrack(int /*number*/) {}
        virtual void RenumberTrack(int /*oldNumber*/, int /*newNumber*/) {}
    };
    CFxExtension* GetFxExtension() const { return m_fx.get(); }
    void SetFxExtension(std::unique_ptr<CFxExtension> fx) { m_fx = std::move(fx); }
    // A track's effects go with the track, and follow it to its new number (taking the place of
    // any left there), so that no other track plays them.
    void DestroyFxInsert(int number)
    {
        if (m_fx)
            m_fx->DestroyTrack(number);
    }
    void RenumberFxInsert(int oldNumber, int newNumber)
    {
        if (m_fx && oldNumber != newNumber)
            m_fx->RenumberTrack(oldNumber, newNumber);
    }

    // What the video engine keeps for the document (its video track, the picture and the frames
    // decoded ahead): opaque here and freed with the document, whether or not the video engine is
    // installed then, so that no document made later finds it. Set on a const document: the video
    // engine makes it when first asked.
    class CVideoExtension {
    public:
        virtual ~CVideoExtension() = default;
    };
    CVideoExtension* GetVideoExtension() const { return m_video.get(); }
    void SetVideoExtension(std::unique_ptr<CVideoExtension> video) const { m_video = std::move(video); }

    // While the document's bundle is read (CAudArchive::PreLoadBundle until EndBundle): the store
    // file that takes the place of each path the bundle names. Any thread, under the lock.
    struct SBundleFiles {
        std::mutex lock;
        std::map<std::string, std::string> files;
    };
    SBundleFiles& GetBundleFiles() const { return m_bundle; }

private:
    CAudDocument() = default;
    ~CAudDocument();
    CAudDocument(const CAudDocument&) = delete;
    CAudDocument& operator=(const CAudDocument&) = delete;

    int m_sampleRate = DefaultSampleRate;
    bool m_rateSet = false;
    int m_bitDepth = DefaultBitDepth;
    int64_t m_loopFrom = 0;
    int64_t m_loopThru = 0;
    CDict<int, CAudTrack*> m_tracks;
    std::vector<CAudTrack*> m_borrowed;
    CDict<int, int> m_ctrlValues;
    int m_loopCount = CAudFxLoop::DefaultCount;
    std::array<CAudFxLoop, CAudFxLoop::MaxLoops> m_loops{};
    CAudMixAutomation m_mix{*this};
    std::unique_ptr<CFxExtension> m_fx;
    mutable std::unique_ptr<CVideoExtension> m_video;
    IAudTrackAdvise* m_advise = nullptr;
    mutable SBundleFiles m_bundle;
};
