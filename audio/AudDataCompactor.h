// Rewrites clips' audio into fresh store files, keeping only the frames the clips use: after
// edits, the audio folder then holds what the song plays and no more (once Clean Audio Disk has
// removed the old files no project names). The clips change only when the whole rewrite
// succeeded; an abort or any failure leaves every clip as it was.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/AudMaterial.h"
#include "audio/AudStore.h"

class CAudEvent;

class CAudDataCompactor {
public:
    CAudDataCompactor();
    ~CAudDataCompactor();
    CAudDataCompactor(const CAudDataCompactor&) = delete;
    CAudDataCompactor& operator=(const CAudDataCompactor&) = delete;

    // Each clip keeps its sample format (flags are the caller's and unused).
    bool CreateFile(int flags);
    // Every clip is written at this whole-number depth (16 or 24), with triangular dither when
    // asked and the depth is lowered.
    bool CreateForBitDepth(int bits, bool dither);

    // Writes the clip's audio (once for clips that share it). False with the engine's last error
    // set; the caller then aborts.
    bool Write(CAudEvent* event);
    // Puts the new files in place and gives every written clip its new audio.
    bool Close();
    void Abort();

private:
    struct Output {
        CAudStore::CWriter writer;
        int64_t frames = 0;
        AudStoreFilePtr file;
    };
    // Output files by channels, rate and format.
    using Key = std::tuple<int, int, int>;
    Output* OutputFor(const CAudMaterial& m, int format);
    void Dither(std::vector<double>& samples, int format);

    bool m_open = false;
    int m_bits = 0;
    bool m_dither = false;
    uint64_t m_noise = 0x9E3779B97F4A7C15u;
    std::map<Key, std::unique_ptr<Output>> m_outputs;
    // Each material once: its new segments point at an output by key until Close knows the file.
    struct Pending {
        AudMaterialPtr made;
        std::vector<std::pair<Key, SAudSegment>> segments; // key of the output, or none for silence
        int channels = 0, rate = 0;
    };
    std::map<const CAudMaterial*, Pending> m_done;
    std::vector<std::pair<CAudEvent*, const CAudMaterial*>> m_events;
};
