/*
 * Keeps the shared state of groove quantize for the life of the program: options, chosen names and
 * folder as statics built on first use, the current pattern and the clipboard source as file-level
 * variables. The accessors hand out the objects themselves, so a change made through one caller is
 * seen by the next. The clipboard lookup walks the clipboard song unless a source is installed.
 */
#include "editing/GrooveOptions.h"

#include "settings/UserPath.h"
#include "editing/ClipboardSong.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {
GroovePatternPtr g_current;
GrooveClipboardSource g_clipboard = nullptr;
} // namespace

CProperty* GrooveOptions::At(int index)
{
    // The order here is the index callers pass: 0 is the resolution, 11 the pattern name.
    CProperty* all[kCount] = {&resolution, &sensitivity, &timeStrength, &durationStrength,
                              &velocityStrength, &outside, &fileIndex, &patternIndex,
                              &onlyNotes, &stretchAudio, &fileName, &patternName};
    return index >= 0 && index < kCount ? all[index] : nullptr;
}

GrooveOptions& GetGrooveOptions()
{
    static GrooveOptions options;
    return options;
}

std::string& GrooveChosenFile()
{
    static std::string name;
    return name;
}

std::string& GrooveChosenPattern()
{
    static std::string name;
    return name;
}

GroovePattern* GetCurrentGroovePattern()
{
    return g_current.get();
}

void SetCurrentGroovePattern(GroovePatternPtr pattern)
{
    // Frees the pattern before, so a pointer taken earlier from GetCurrentGroovePattern dangles
    // after this.
    g_current = std::move(pattern);
}

CUserPath& GetGrooveFolder()
{
    static CUserPath folder(0, "GrooveFolder");
    return folder;
}

void SetGrooveClipboardSource(GrooveClipboardSource source)
{
    g_clipboard = source;
}

CStream* GetGrooveClipboardClip()
{
    // An installed source answers alone: its null is returned as it is, without a look at the
    // clipboard song.
    if (g_clipboard)
        return g_clipboard();
    const CClipboardSong& clipboard = CClipboardSong::Get();
    CSeq* song = clipboard.HasData() ? clipboard.GetSong() : nullptr;
    if (!song)
        return nullptr;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            if (clip->FindFirstNote())
                return clip;
        }
    }
    return nullptr;
}
