// The audio view's waveform pictures: whole clips at the view's horizontal zoom in 16 slots, so
// that a repaint or a scroll reads its columns from memory. A clip too long for one screen of
// columns is asked for per paint, the visible columns only, in the scratch slot 0, which also
// takes the raw samples when a pixel or more shows one sample.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CAudEvent;
class CAudMaterial;

class CPictureCache {
public:
    static constexpr int kSlots = 16;

    // screenWidth: the widest picture kept; each slot holds screenWidth + 1 column pairs.
    explicit CPictureCache(int screenWidth);
    ~CPictureCache();
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // The slots' buffers, once; false when they are there already or cannot be had.
    bool Allocate();
    void Free();
    bool IsAllocated() const { return !m_slots.empty(); }
    // Forgets every picture; the buffers stay.
    void Clear();
    // Every cache of the program: after audio data was compacted or reformatted.
    static void ClearAll();

    // Samples per column; the view clears before it changes the zoom.
    void SetZoom(double zoom) { m_zoom = zoom; }
    double GetZoom() const { return m_zoom; }
    int GetScreenWidth() const { return m_screenWidth; }

    // Samples [from, to) of the clip (from its start) at columns columns: (minimum, maximum)
    // pairs, or one raw value per sample when there are no more samples than columns; null when
    // there is none. pending is set when the engine is still computing it.
    const int32_t* GetPicture(const CAudEvent* event, int64_t from, int64_t to, int columns, bool* pending);

    // The slot holding the clip with its audio as it is now; -1 when none (tests).
    int FindSlot(const CAudEvent* event) const;

private:
    struct Slot {
        uint32_t id = 0;  // the clip's identity; 0: empty
        int refCount = 0;
        // The audio the picture was made of: a destructive edit gives a clip new audio under its
        // identity (the piece of a split written in place in the edit's copy), which must not
        // be shown with the old picture.
        std::weak_ptr<const CAudMaterial> material;
        bool hadMaterial = false;
        const void* wave = nullptr;
        int64_t offset = 0, duration = 0;
        std::vector<int32_t> columns;
    };
    // Whether the slot holds a picture of the clip as its audio is now.
    static bool Shows(const Slot& slot, const CAudEvent* event);
    static void Remember(Slot& slot, const CAudEvent* event);

    int m_screenWidth;
    double m_zoom = 1000.0;
    std::vector<Slot> m_slots;  // 0 scratch, 1..kSlots pictures
};
