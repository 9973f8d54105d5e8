// One audio clip of the audio engine: its audio (segments of the audio store, shared by its
// clones), length, placement offsets, volume and description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudMaterial.h"
#include "audio/AudWaveData.h"

class CAudDocument;
class CAutomationTrack;

class CAudEvent {
public:
    enum { MaxVolume = 32767 };

    // Null when out of memory; every clip is made and freed through these so the engine owns its memory.
    static CAudEvent* Create();
    static void Destroy(CAudEvent* event);
    // Destroys a clip made only to be read (a mix an export has written out, or one a command
    // could not place) and deletes the store files of its audio that no other clip uses, so that
    // the audio folder keeps nothing of it. Audio a clone or an edit shares stays.
    static void DestroyWithStoreFiles(CAudEvent* event);
    // A copy that shares the audio: nothing is copied, whatever the length.
    CAudEvent* CreateClone() const;

    // A 32-bit identity of its own for every clip made or cloned; never handed out twice in a run.
    uint32_t GetId() const { return m_id; }
    // How many clips share this clip's audio (1 without audio).
    int GetRefCount() const;

    const std::string& GetDescription() const { return m_description; }
    void SetDescription(std::string text) { m_description = std::move(text); }
    int GetVolume() const { return m_volume; }
    void SetVolume(int volume);
    int64_t GetDuration() const { return m_duration; }
    // Only for a clip without audio of the store (its audio decides its length).
    void SetDuration(int64_t samples);
    int64_t GetHotSpot() const { return m_hotSpot; }
    void SetHotSpot(int64_t samples) { m_hotSpot = samples; }
    int64_t GetAnchorPoint() const { return m_anchor; }
    void SetAnchorPoint(int64_t samples) { m_anchor = samples; }
    int GetMaterialType() const { return m_material; }
    void SetMaterialType(int type) { m_material = type; }

    // Takes samples [first, end) out of the clip. A clip of the store may lose any piece; one
    // read through SetWaveData only its head (first 0) or its tail (end the duration).
    bool Delete(int64_t first, int64_t end);
    // Empties the clip: no audio, duration 0.
    void DeleteAll();
    // Silence of count samples before sample at (at most the duration).
    bool InsertSilence(int64_t at, int64_t count);
    // The whole audio of source before sample at; the channel counts must agree.
    bool Paste(int64_t at, const CAudEvent* source);
    // Where the clip's first sample lies in its material (after its head was deleted).
    int64_t GetMaterialOffset() const { return m_offset; }

    // Reads the wave that starts at filePos in path (taking at most length bytes, 0 for the rest
    // of the file) into the store at the document's sample rate (the file's rate without a
    // document, or with one whose rate nothing has set yet, which then takes it) and makes it
    // this clip's audio. With a second clip, a two-channel file is split:
    // the left channel here, the right in second (otherwise second is emptied). False with the
    // engine's last error set; the clips are unchanged then.
    bool ImportRiffWave(CAudDocument* doc, const char* path, CAudEvent* second = nullptr, int64_t filePos = 0,
                        int64_t length = 0);
    // The same from a wave file's bytes in memory.
    bool ImportRiffWave(CAudDocument* doc, const uint8_t* data, size_t size, CAudEvent* second = nullptr);
    // Writes the clip's audio as a RIFF wave file at the sample rate, in the widest sample format
    // of its audio (16-bit for a clip of silence only). False with the engine's last error set and
    // nothing left at path.
    bool ExportRiffWave(int sampleRate, const char* path) const;

    // Stretches the clip's audio in time (new length = timeRatio x old) and shifts its pitch by
    // semitones, offline with Rubber Band, into a new store file of the audio's own format; the
    // anchor, hot spot and envelope nodes move with the time. The old audio is left as it is (its
    // clones and undo copies keep it). False, the clip unchanged and the error set, for a ratio
    // or shift out of range, a clip read through SetWaveData, or a failed write.
    static constexpr double kMinStretch = 0.05, kMaxStretch = 20.0, kMaxSemitones = 48.0;
    bool Stretch(double timeRatio, double semitones);

    // The clip's audio; null for a clip without audio of the store.
    const AudMaterialPtr& GetMaterial() const { return m_audio; }
    void SetMaterial(AudMaterialPtr material);
    int GetChannels() const { return m_audio ? m_audio->GetChannels() : 1; }
    int GetSampleRate() const { return m_audio ? m_audio->GetRate() : 0; }
    // Frames first..first + count - 1 of every channel, interleaved, full scale 1.0; a clip
    // without audio reads as silence. False outside the clip or where a store file is missing.
    bool GetWaveData(int64_t first, int64_t count, double* out) const;

    // The clip's envelopes: 0 volume (gain), 1 pan (0..1); null without one. A clone gets copies.
    enum { VolumeEnvelope = 0, PanEnvelope = 1 };
    CAutomationTrack* GetAutomationTrack(int kind) const;
    CAutomationTrack* CreateAutomationTrack(int kind);
    void DestroyAutomationTrack(int kind);
    // The envelopes as the project file keeps them, appended to out (AudEnvelopeIo.cpp).
    bool SaveEnvelopes(std::vector<uint8_t>& out) const;
    // Reads what SaveEnvelopes wrote from the start of data, setting used to its length; false
    // (the clip unchanged) when the bytes are malformed or run past size.
    bool LoadEnvelopes(const uint8_t* data, size_t size, size_t& used);

    // Follows the pitch of frames [first, last) (the channels' mean) with aubio's yin detector,
    // telling the sink each period in turn from first on: periods within lowHz..highHz with the
    // detector's confidence, others as unvoiced stretches (confidence 0). The patch is not used.
    // False outside the clip, without audio or when the sink could not be told.
    bool PitchDetect(int64_t first, int64_t last, double lowHz, double highHz, class IPitchAdviseSink* sink,
                     int patch = 0) const;

    // Samples from elsewhere than the store (tests and tools give them); shared by the clones.
    void SetWaveData(std::shared_ptr<const IAudWaveData> data) { m_wave = std::move(data); }
    const std::shared_ptr<const IAudWaveData>& GetWaveDataSource() const { return m_wave; }
    // Samples first..last (both included) into buffer, the channels' mean as signed 32-bit values
    // of full scale; false without audio or outside the clip.
    bool GetWaveDataLong(int64_t first, int64_t last, int32_t* buffer) const;

private:
    CAudEvent();
    CAudEvent(const CAudEvent& other);
    ~CAudEvent() = default;
    CAudEvent& operator=(const CAudEvent&) = delete;

    bool ImportFrom(class CAudWaveReader& reader, CAudDocument* doc, CAudEvent* second);
    // Anchor, hot spot and envelope nodes at their places after a stretch by ratio.
    void ScaleOffsets(double ratio);
    // The store audio to edit: the clip's own, or silence of its length for a clip without.
    AudMaterialPtr EditableMaterial(int channels) const;

    uint32_t m_id;
    int m_volume = MaxVolume;
    int m_material = 0;
    int64_t m_duration = 0;
    int64_t m_hotSpot = 0;
    int64_t m_anchor = 0;
    int64_t m_offset = 0;
    std::string m_description;
    AudMaterialPtr m_audio;
    std::shared_ptr<const IAudWaveData> m_wave;
    std::shared_ptr<CAutomationTrack> m_envelopes[2];
};
