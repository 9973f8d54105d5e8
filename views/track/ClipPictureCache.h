// Waveform pictures of audio events, computed once at the width of the whole event and kept for
// 32 events, so that scrolling reads columns out of a stored picture instead of recomputing it.
// Entry 0 is scratch space for events wider than the screen, which are computed per drawn part.
#pragma once

#include <cstdint>
#include <vector>

class CAudEvent;

class CClipPictureCache {
public:
    static constexpr int kEntries = 32;

    // screenWidth: the widest picture kept; each entry holds screenWidth + 1 column pairs.
    explicit CClipPictureCache(int screenWidth);

    // The (minimum, maximum) pairs of drawnWidth columns for samples first..last of an event drawn
    // totalWidth pixels wide; null when there is none (notReady tells whether it is coming).
    const int32_t* GetPicture(const CAudEvent* event, int totalWidth, int64_t firstSample, int64_t lastSample,
                              int drawnWidth, bool* notReady);
    // Forgets every picture (the engine's material changed).
    void Clear();
    int GetScreenWidth() const { return m_screenWidth; }
    // Which entry holds the event at a width; -1 when none (for tests).
    int FindEntry(const CAudEvent* event, int width) const;

private:
    struct Entry {
        const CAudEvent* event = nullptr;  // none: free
        int width = 0;
        int refCount = 0;
        std::vector<int32_t> columns;  // (screen width + 1) pairs
    };

    int m_screenWidth;
    Entry m_entries[kEntries + 1];
};
