// One audio clip of the audio engine's in-memory document: its length, placement offsets and volume.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "audio/AudWaveData.h"

class CAudEvent {
public:
    enum { MaxVolume = 32767 };

    // Null when out of memory; every clip is made and freed through these so the engine owns its memory.
    static CAudEvent* Create();
    static void Destroy(CAudEvent* event);
    CAudEvent* CreateClone() const;

    int GetVolume() const { return m_volume; }
    void SetVolume(int volume);
    int64_t GetDuration() const { return m_duration; }
    void SetDuration(int64_t samples) { m_duration = samples < 0 ? 0 : samples; }
    int64_t GetHotSpot() const { return m_hotSpot; }
    void SetHotSpot(int64_t samples) { m_hotSpot = samples; }
    int64_t GetAnchorPoint() const { return m_anchor; }
    void SetAnchorPoint(int64_t samples) { m_anchor = samples; }
    int GetMaterialType() const { return m_material; }
    void SetMaterialType(int type) { m_material = type; }

    // Takes samples [first, end) out of the clip: its head (first 0) or its tail (end the
    // duration); a piece from the middle would need the material spliced and is refused.
    bool Delete(int64_t first, int64_t end);
    // Where the clip's first sample lies in its material (after its head was deleted).
    int64_t GetMaterialOffset() const { return m_offset; }

    // The clip's samples; shared by its clones. None until the engine gives it material.
    void SetWaveData(std::shared_ptr<const IAudWaveData> data) { m_wave = std::move(data); }
    // Samples first..last (both included) into buffer; false without material or outside the clip.
    bool GetWaveDataLong(int64_t first, int64_t last, int32_t* buffer) const;

private:
    CAudEvent() = default;
    ~CAudEvent() = default;

    int m_volume = MaxVolume;
    int m_material = 0;
    int64_t m_duration = 0;
    int64_t m_hotSpot = 0;
    int64_t m_anchor = 0;
    int64_t m_offset = 0;
    std::shared_ptr<const IAudWaveData> m_wave;
};
