// Opening a bundle as a document: a file that is no song file but a bundle opens with its audio
// in the store and the document modified (its project is not saved anywhere as it now stands).
#include "support/AudioStoreFixture.h"

#include "audio/AudDocument.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestPlayTransport.h"

#include <fstream>
#include <vector>

namespace {

// Appends one RIFF chunk to out: the four id bytes, the body's size in little-endian order, the
// body, and a zero byte when the size is odd. The stored size leaves the padding out, so a body of
// 5 bytes is recorded as 5 but takes 14 bytes in all. The id must have at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), id, id + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
}

// Gives the whole file as bytes. A file that cannot be opened gives an empty vector rather than a
// failure here, so a caller notices only through its later checks.
std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DocFileBundle : public AudioStoreFixture {};

} // namespace

TEST_F(DocFileBundle, ABundleOpensAsAModifiedDocumentWithItsAudio)
{
    // 0.3 seconds at 44100 Hz make 13230 mono samples; -D keeps sox from dithering them.
    Sh("sox -D -n -r 44100 -c 1 -b 16 '" + File("t.wav") + "' synth 0.3 sine 500");
    std::string store;
    {
        CTunemillDoc doc(128);
        CSeq* song = doc.GetSong();
        CAudEvent* audio = CAudEvent::Create();
        ASSERT_TRUE(audio->ImportRiffWave(song->GetAudDocument(), File("t.wav").c_str()));
        // The path is copied out because the document that owns the song ends with this block,
        // while the bundle below still needs the path.
        store = audio->GetMaterial()->GetSegments()[0].file->GetPath();
        CStream* clip = CStream::Create(CTrack::Create(song, 1), 1, true);
        CEvent e;
        e.InitAudio(audio);
        ASSERT_TRUE(clip->InsertEvents(0, e, 1));
        ASSERT_EQ(SaveSongToPath(song, File("p.sqp")), 12);
    }
    // The body of a RIFF chunk starts with its form type, so form holds "WAVE" before the first
    // inner chunk is added.
    std::vector<uint8_t> form = {'W', 'A', 'V', 'E'}, hdbf, bundle;
    const std::vector<uint8_t> wave = Read(store);
    // The hdbf body is the length of the store path in four little-endian bytes, the path without
    // a terminator, then the complete wave file.
    for (int i = 0; i < 4; ++i)
        hdbf.push_back(static_cast<uint8_t>(store.size() >> (8 * i)));
    hdbf.insert(hdbf.end(), store.begin(), store.end());
    hdbf.insert(hdbf.end(), wave.begin(), wave.end());
    // The order matters: Chunk copies the body and its size as they stand, so hdbf must be inside
    // form before form is wrapped.
    Chunk(form, "hdbf", hdbf);
    Chunk(bundle, "RIFF", form);
    // The project follows as a chunk of its own behind the RIFF chunk and is not counted in that
    // chunk's size.
    Chunk(bundle, "sqp4", Read(File("p.sqp")));
    std::ofstream(File("b.bun"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
    // With the stored file gone, the audio exported below can only have come out of the bundle.
    // Its bytes were read into wave before this.
    std::filesystem::remove(store);

    CTunemillDoc doc(128);
    ASSERT_TRUE(OnOpenDocument(doc, File("b.bun")));
    EXPECT_TRUE(doc.IsModified());
    CStream* clip = doc.GetSong()->GetTrack(1)->GetStreams().GetAt(0);
    const CAudEvent* audio = clip->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(audio, nullptr);
    // The export uses the rate of t.wav, so the comparison is not blurred by a rate conversion.
    ASSERT_TRUE(audio->ExportRiffWave(44100, File("back.wav").c_str()));
    EXPECT_TRUE(SameSamples(File("back.wav"), File("t.wav")));
}

TEST_F(DocFileBundle, SavingUnderABundleNameWritesABundleThatOpensElsewhere)
{
    // Each channel gets its own tone, so swapped or mixed channels would show up in the final
    // comparison.
    Sh("sox -D -n -r 48000 -c 2 -b 24 '" + File("t.wav") + "' synth 0.3 sine 500 sine 700");
    {
        CTunemillDoc doc(128);
        CSeq* song = doc.GetSong();
        // The document's rate is set to that of t.wav before the import, and the export at the end
        // uses 48000 as well.
        song->GetAudDocument()->SetSampleRate(48000);
        CAudEvent* audio = CAudEvent::Create();
        ASSERT_TRUE(audio->ImportRiffWave(song->GetAudDocument(), File("t.wav").c_str()));
        CStream* clip = CStream::Create(CTrack::Create(song, 1), 1, true);
        CEvent e;
        e.InitAudio(audio);
        ASSERT_TRUE(clip->InsertEvents(0, e, 1));
        ASSERT_TRUE(OnSaveDocument(doc, File("b.bun")));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.GetSong()->GetFileKind(), CSeq::ProjectFile);
    }
    const std::vector<uint8_t> bytes = Read(File("b.bun"));
    // The checks below build strings from the first 12 bytes; stopping here on a shorter file
    // keeps their iterators inside the vector.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // Bytes 4 to 7 hold the chunk size, so the form type starts at byte 8.
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    // Another machine: the store is empty.
    std::filesystem::remove_all(Store());
    // remove_all takes the directory itself away too, so it is made again to leave a store that
    // exists but is empty.
    std::filesystem::create_directories(Store());

    CTunemillDoc doc(128);
    ASSERT_TRUE(OnOpenDocument(doc, File("b.bun")));
    const CAudEvent* audio = doc.GetSong()->GetTrack(1)->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->ExportRiffWave(48000, File("back.wav").c_str()));
    EXPECT_TRUE(SameSamples(File("back.wav"), File("t.wav")));
}

namespace {

// The projects the document's transport hands on to the audio engine's notification.
struct ProjectNotes : TestPlayTransport {
    std::vector<std::string> paths;
    // The text is copied into a string, so the pointer need only last for the call; it must not be
    // null.
    void OnAudioProjectChanged(const char* path) override { paths.push_back(path); }
};

} // namespace

TEST_F(DocFileBundle, AMadeSongIsToldToItsTransportAsTheAudioProject)
{
    ProjectNotes notes;
    CTunemillDoc doc(128);
    {
        // The scope connects notes to the document for this block only; the second OnNewDocument
        // below runs without it.
        TestTransportScope scope(doc, notes);
        EXPECT_TRUE(OnNewDocument(doc));
    }
    // A new song has no file yet, so it is announced once with an empty path.
    EXPECT_EQ(notes.paths, std::vector<std::string>{""});
    // A program without an engine has nobody to tell.
    EXPECT_TRUE(OnNewDocument(doc));
    EXPECT_EQ(notes.paths.size(), 1u);
}
