// The audio engine's waveform pictures: each pixel column's lowest and highest sample. A short
// range is read from the clip's material when asked; a long one of store audio comes from the
// store files' peak levels (AudPeaks.h), which are built off the asking thread: until they are
// in, the picture is not ready and the clips pane polls IsPictureReady. Where a column spans
// kSnapBlocks peak blocks or more, its inner edges keep to the blocks, so that a picture is made
// from the levels in memory alone (a column then shows up to half a block less or more of the
// audio at either inner edge, an eighth of a column at most). The
// last pictures made are kept per material: a repaint, or a clip sharing its audio with another,
// asks for the same columns again.
// Threads: any thread may ask for pictures; the pictures kept are under the lock.
#pragma once

#include "audio/WavePictureSource.h"
#include "platform/sys/CritSec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAudMaterial;

class CAudWavePictures final : public IWavePictureSource {
public:
    // Ranges of at most this many samples are read directly.
    static constexpr int64_t kDirectSamples = 1 << 18;
    // Peak blocks a column spans from which its edges keep to the blocks.
    static constexpr int kSnapBlocks = 4;
    // Pictures kept.
    static constexpr size_t kRecent = 64;

    bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                        bool* notReady) override;
    // Whether the peak levels of every store file of the clip are in.
    bool IsPictureReady(const CAudEvent* event) override;
    // How many clips share the event's audio: pictures of shared audio are kept longest.
    int GetRefCount(const CAudEvent* event) override;

private:
    struct SRecent {
        // The audio never changes (an edit makes new material); the weak pointer tells a
        // material freed and another made at its address apart.
        std::weak_ptr<const CAudMaterial> material;
        int64_t first = 0, last = 0;
        int width = 0;
        uint64_t used = 0;
        std::vector<int32_t> columns;
    };
    bool Recall(const std::shared_ptr<const CAudMaterial>& material, int64_t first, int64_t last, int width,
                int32_t* buffer);
    void Keep(const std::shared_ptr<const CAudMaterial>& material, int64_t first, int64_t last, int width,
              const int32_t* buffer);

    CMutex m_lock;  // the pictures kept
    std::vector<SRecent> m_recent GUARDED_BY(m_lock);
    uint64_t m_clock GUARDED_BY(m_lock) = 0;
};
