/*
 * Checks that songs survive being written and read again. CheckRoundTrip loads the input bytes,
 * picks a target kind from the pair, then chains saves and reloads in which each song comes from
 * the bytes the one before it saved. Songs are compared as CanonicalSong text, saves byte for
 * byte. Input that does not load or is of the wrong kind ends the check quietly; a broken property
 * prints to standard error and aborts through Fail.
 */
#include "fuzz/support/RoundTrip.h"

#include "fuzz/support/CanonicalSong.h"
#include "platform/sys/File.h"
#include "song/FileText.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct SongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

bool Usable(int status) { return status == sfsSuccess || IsSongFileWarning(status); }

// An inclusive range test, so the enumerators from Smf0 to Riff1 must stay adjacent in CSeq with
// no other kind among them.
bool IsSmfKind(int kind) { return kind >= CSeq::Smf0 && kind <= CSeq::Riff1; }

// Splits without the newlines: "a\n\nb\n" gives "a", "" and "b", so a final newline adds no empty
// line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Prints the part of two songs between their common first and last lines.
void PrintDifference(const std::string& before, const std::string& after)
{
    std::vector<std::string> a = Lines(before), b = Lines(after);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    // The common tail may not reach back into the common head. For lines a, b, b against a, b the
    // head is 2 and the second song has nothing left, so the tail stays 0 and "- b" is printed;
    // without the bound the extra line would go unreported.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::fprintf(stderr, "from line %zu:\n", head + 1);
    for (size_t i = head; i < a.size() - tail; ++i)
        std::fprintf(stderr, "- %s\n", a[i].c_str());
    for (size_t i = head; i < b.size() - tail; ++i)
        std::fprintf(stderr, "+ %s\n", b[i].c_str());
}

// Two different texts print as a difference, two equal ones print the song once, which happens
// when only the saved bytes differ. An empty after text lists every line of before as removed.
[[noreturn]] void Fail(const char* what, const std::string& before = {}, const std::string& after = {})
{
    std::fprintf(stderr, "round trip failed: %s\n", what);
    if (!before.empty() && before != after)
        PrintDifference(before, after);
    else if (!before.empty())
        std::fprintf(stderr, "%s", before.c_str());
    std::abort();
}

// Returns a song even when reading failed, so callers test status with Usable before using it. A
// file exception becomes sfsReadError instead of leaving the function.
SongPtr Load(const std::vector<uint8_t>& bytes, int& status)
{
    SongPtr song(CSeq::Create());
    if (!song)
        Fail("no memory for a song");
    CMemFile file(bytes);
    try {
        status = LoadSong(song.get(), file, nullptr);
    } catch (const CFileException&) {
        status = sfsReadError;
    }
    return song;
}

// Changes the kind of the song passed in. status starts as a write error, so a swallowed file
// exception still ends in Fail; unlike loading, a save that ends in a mere warning fails too.
std::vector<uint8_t> Save(CSeq& song, int kind)
{
    song.SetFileKind(kind);
    CMemFile file;
    int status = sfsWriteError;
    try {
        status = SaveSong(&song, file);
    } catch (const CFileException&) {
    }
    if (status != sfsSuccess)
        Fail("a loaded song does not save");
    return file.Detach();
}

// Saves as kind and loads the result, which must load.
SongPtr SaveAndLoad(CSeq& song, int kind, std::vector<uint8_t>& bytes)
{
    bytes = Save(song, kind);
    int status = 0;
    SongPtr again = Load(bytes, status);
    if (!Usable(status)) {
        std::fprintf(stderr, "reload status %d\n", status);
        Fail("a saved song does not load again", CanonicalSong(song), "");
    }
    return again;
}

void ExpectSame(const char* what, CSeq& a, CSeq& b)
{
    std::string before = CanonicalSong(a);
    std::string after = CanonicalSong(b);
    if (before != after)
        Fail(what, before, after);
}

// Whether every name that a project file keeps in a counted string of 255 bytes fits one as it
// is. A MIDI file's marker, track and clip names can be longer; the first save as a project cuts
// them, as that format must.
bool NamesFitProjectFile(CSeq& song)
{
    // Compares the name after a trip through the file's text form, so any change counts, not only
    // a cut.
    auto fits = [](std::string_view name) { return FileTextToUtf8(FitFileText(name, 255)) == name; };
    if (const CMarkerList* markers = song.GetMarkers())
        for (int i = 0; i < markers->GetCount(); ++i)
            if (!fits(markers->GetEntry(i).GetName()))
                return false;
    const CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const CTrack* track = tracks.GetValueAt(i);
        if (!fits(track->GetName()))
            return false;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            const char* name = track->GetStreams()[c]->GetName();
            if (!fits(name ? name : ""))
                return false;
        }
    }
    return true;
}

} // namespace

void CheckRoundTrip(ERoundTrip pair, const uint8_t* data, size_t size)
{
    CSysxBankHost::InstallIfNone();
    int status = 0;
    SongPtr source = Load(std::vector<uint8_t>(data, data + size), status);
    if (!Usable(status))
        return;
    // Read before the first save, because Save overwrites the kind of the source song.
    const int kind = source->GetFileKind();
    const bool fromSmf = pair == ERoundTrip::SmfToNative || pair == ERoundTrip::SmfToSmf0 || pair == ERoundTrip::SmfToSmf1;
    if (fromSmf ? !IsSmfKind(kind) : IsSmfKind(kind))
        return;
    // NativeToOlder has no such limit and takes any kind outside the MIDI range.
    if (pair == ERoundTrip::NativeToNative && kind != CSeq::ProjectFile)
        return;

    int target = CSeq::ProjectFile;
    if (pair == ERoundTrip::NativeToOlder)
        target = CSeq::OldProjectFile;
    else if (pair == ERoundTrip::SmfToSmf0)
        target = CSeq::Smf0;
    else if (pair == ERoundTrip::SmfToSmf1)
        target = CSeq::Smf1;
    // Names matter only for SmfToNative, since the other pairs are settled by their target alone.
    const bool normalising =
        target != CSeq::ProjectFile || (pair == ERoundTrip::SmfToNative && !NamesFitProjectFile(*source));

    std::vector<uint8_t> first, second;
    SongPtr once = SaveAndLoad(*source, target, first);
    // Strict case: nothing may be lost, so the very first reload is held against the source and
    // two saves must suffice.
    if (!normalising) {
        ExpectSame("the reloaded song differs from the loaded one", *source, *once);
        SongPtr twice = SaveAndLoad(*once, target, second);
        if (second != first)
            Fail("a second save gives other bytes", CanonicalSong(*once), CanonicalSong(*twice));
        return;
    }
    // The first save drops what the format cannot hold; the reader's rules then see the song in
    // its new places and may settle it once more (see RoundTrip.h). From the second save on the
    // song and the bytes stay the same.
    SongPtr twice = SaveAndLoad(*once, target, first);
    // The second save has just overwritten the bytes of the first, which are never compared. From
    // here second receives the third save and third the fourth.
    std::vector<uint8_t> third;
    SongPtr thrice = SaveAndLoad(*twice, target, second);
    ExpectSame("the song changes on a further save", *twice, *thrice);
    // Only the bytes are wanted, but the reload still has to succeed.
    SaveAndLoad(*thrice, target, third);
    if (third != second)
        Fail("a further save gives other bytes", CanonicalSong(*twice), CanonicalSong(*thrice));
}
