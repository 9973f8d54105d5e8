// Wave files into and out of clips: import then export gives the source back sample for sample
// in its own format, at another rate it matches sox's conversion and keeps the rounded length, a
// document nothing has given a rate takes the first file's as it is, a stereo file splits into two
// clips, embedded waves are read within their bounds, and the clips' edits equal sox's.
#include "support/AudioStoreFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

namespace {

struct DocDeleter {
    void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
};
using DocPtr = std::unique_ptr<CAudDocument, DocDeleter>;

DocPtr Document(int rate)
{
    DocPtr doc(CAudDocument::Create());
    doc->SetSampleRate(rate);
    return doc;
}

std::vector<std::filesystem::path> StoreFiles(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files.push_back(e.path());
    return files;
}

class AudRiffWave : public AudioStoreFixture {
protected:
    // "WAV" or "WAVEX", as soundfile names the file's header.
    static std::string Container(const std::string& path)
    {
        return RunCommandLine("/usr/bin/python3 -c \"import sys, soundfile as sf; print(sf.info(sys.argv[1]).format)\" '" +
                              path + "'")
            .first;
    }
    // A wave's frames, as soundfile reads it.
    static int64_t Frames(const std::string& path)
    {
        const std::string out =
            RunCommandLine("/usr/bin/python3 -c \"import sys, soundfile as sf; print(sf.info(sys.argv[1]).frames)\" '" +
                           path + "'")
                .first;
        return out.empty() ? -1 : std::stoll(out);
    }
};

} // namespace

TEST_F(AudRiffWave, ImportThenExportGivesTheSourceBackInItsFormat)
{
    struct Case {
        const char* name;
        const char* sox; // how sox writes the source
        const char* subtype;
        int channels;
    } cases[] = {
        {"pcm16", "-b 16 -e signed-integer", "PCM_16", 2},
        {"pcm24x", "-b 24 -e signed-integer", "PCM_24", 2},
        {"pcm32", "-b 32 -e signed-integer", "PCM_32", 1},
        {"float", "-b 32 -e floating-point", "FLOAT", 2},
        {"pcm8", "-b 8 -e unsigned-integer", "PCM_U8", 1},
        // Big-endian ("RIFX"): its bytes are not the store's and go through the conversion.
        {"rifx", "-b 16 -e signed-integer -B", "PCM_16", 2},
        {"speech", "-b 16 -e signed-integer", "PCM_16", 1}, // as alsa-utils' speech files: 48 kHz mono
        {"four", "-b 24 -e signed-integer", "PCM_24", 4},
    };
    DocPtr doc = Document(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = File(std::string(c.name) + ".wav"), out = File(std::string(c.name) + "-out.wav");
        // Noise reaches every bit of the format; a short odd length ends inside a block.
        Sh("sox -D -n -r 48000 -c " + std::to_string(c.channels) + " " + c.sox + " '" + in +
           "' synth 1.3719 whitenoise vol 0.9");
        AudEventPtr clip(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
        EXPECT_EQ(clip->GetChannels(), c.channels);
        EXPECT_EQ(clip->GetDuration(), 65851);
        ASSERT_TRUE(clip->ExportRiffWave(48000, out.c_str()));
        EXPECT_TRUE(SameSamples(in, out));
        EXPECT_EQ(Subtype(out), std::string(c.subtype) + "\n");
        // Plain or extensible as the source was (sox's rule: wider than 16 bits or more than two channels).
        EXPECT_EQ(Container(out), Container(in));
        // The store file the clip reads is of the same kind.
        EXPECT_EQ(Container(clip->GetMaterial()->GetSegments()[0].file->GetPath()), Container(in));
    }
    // alsa-utils' own speech files (48 kHz, 16-bit mono).
    for (const char* name : {"Front_Center.wav", "Rear_Right.wav"}) {
        SCOPED_TRACE(name);
        const std::string in = std::string("/usr/share/sounds/alsa/") + name, out = File(std::string("alsa-") + name);
        if (!std::filesystem::exists(in))
            GTEST_SKIP() << in << " (alsa-utils) is missing";
        AudEventPtr clip(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
        ASSERT_TRUE(clip->ExportRiffWave(48000, out.c_str()));
        EXPECT_TRUE(SameSamples(in, out));
    }
}

TEST_F(AudRiffWave, AnotherRateIsConvertedAsSoxConvertsIt)
{
    const std::string in = File("cd.wav"), ref = File("ref.wav"), out = File("out.wav");
    Sh("sox -D -n -r 44100 -c 1 -b 32 -e floating-point '" + in + "' synth 2 sine 997 sine 5000 vol 0.4");
    Sh("sox -D '" + in + "' -r 48000 '" + ref + "' rate -v");
    DocPtr doc = Document(48000);
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
    EXPECT_EQ(clip->GetSampleRate(), 48000);
    EXPECT_EQ(clip->GetDuration(), 96000);
    ASSERT_TRUE(clip->ExportRiffWave(48000, out.c_str()));
    // sox's very high quality itself: the same length, and away from the ends (where each starts
    // and ends its filter its own way, over a few hundred frames) the largest difference below
    // -120 dB of full scale (what single precision in sox leaves).
    auto [text, status] = RunCommandLine(
        "/usr/bin/python3 -c \"import numpy as np, soundfile as sf\n"
        "a, _ = sf.read('" + out + "'); b, _ = sf.read('" + ref + "')\n"
        "assert a.shape == b.shape, (a.shape, b.shape)\n"
        "print(20 * np.log10(np.max(np.abs(a[500:-500] - b[500:-500])) + 1e-30))\" 2>&1");
    ASSERT_EQ(status, 0) << text;
    EXPECT_LT(std::stod(text), -120.0) << text;
}

TEST_F(AudRiffWave, AConvertedImportKeepsTheRoundedLength)
{
    struct Case {
        int from, to;
        int64_t frames, want;  // want = round(frames * to / from)
    } cases[] = {
        {48000, 44100, 480000, 441000}, {48000, 44100, 48001, 44101}, {48000, 44100, 13, 12},
        {48000, 44100, 1, 1},           {44100, 48000, 44101, 48001}, {22050, 48000, 3, 7},
        {96000, 44100, 96001, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.from << " to " << c.to);
        const std::string in = File("len.wav");
        // The null input at the file's rate too, so that sox makes exactly the frames asked.
        const std::string rate = std::to_string(c.from);
        Sh("sox -D -r " + rate + " -n -r " + rate + " -c 2 -b 16 '" + in + "' synth " + std::to_string(c.frames) +
           "s sine 440 vol 0.5");
        DocPtr doc = Document(c.to);
        AudEventPtr clip(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
        EXPECT_EQ(clip->GetSampleRate(), c.to);
        EXPECT_EQ(clip->GetDuration(), c.want);
        // An export at the file's rate again rounds the same way.
        const int64_t back = std::llround(static_cast<double>(c.want) * c.from / c.to);
        ASSERT_TRUE(clip->ExportRiffWave(c.from, File("back.wav").c_str()));
        EXPECT_EQ(Frames(File("back.wav")), back);
    }
}

TEST_F(AudRiffWave, ADocumentWithoutARateTakesTheFirstFilesAsItIs)
{
    const std::string first = File("first.wav"), second = File("second.wav");
    Sh("sox -D -r 22050 -n -r 22050 -c 1 -b 16 '" + first + "' synth 0.5 whitenoise vol 0.5");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + second + "' synth 0.5 whitenoise vol 0.5");
    DocPtr doc(CAudDocument::Create());
    ASSERT_FALSE(doc->IsSampleRateSet());
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), first.c_str()));
    EXPECT_EQ(clip->GetSampleRate(), 22050);
    EXPECT_EQ(clip->GetDuration(), 11025);
    EXPECT_TRUE(doc->IsSampleRateSet());
    EXPECT_EQ(doc->GetSampleRate(), 22050);
    ASSERT_TRUE(clip->ExportRiffWave(22050, File("out.wav").c_str()));
    EXPECT_TRUE(SameSamples(first, File("out.wav")));
    // From then on the song has its rate: the next file is converted to it.
    AudEventPtr next(CAudEvent::Create());
    ASSERT_TRUE(next->ImportRiffWave(doc.get(), second.c_str()));
    EXPECT_EQ(next->GetSampleRate(), 22050);
    EXPECT_EQ(next->GetDuration(), 11025);
}

TEST_F(AudRiffWave, AStereoFileSplitsIntoItsTwoChannels)
{
    const std::string in = File("st.wav"), left = File("l.wav"), right = File("r.wav");
    Sh("sox -D -n -r 44100 -c 2 -b 16 '" + in + "' synth 0.5 sine 440 sine 660");
    DocPtr doc = Document(44100);
    AudEventPtr a(CAudEvent::Create()), b(CAudEvent::Create());
    ASSERT_TRUE(a->ImportRiffWave(doc.get(), in.c_str(), b.get()));
    EXPECT_EQ(a->GetChannels(), 1);
    EXPECT_EQ(b->GetChannels(), 1);
    EXPECT_EQ(a->GetDuration(), 22050);
    EXPECT_EQ(b->GetDuration(), 22050);
    // Both share one store file.
    EXPECT_EQ(StoreFiles(Store()).size(), 1u);
    ASSERT_TRUE(a->ExportRiffWave(44100, left.c_str()));
    ASSERT_TRUE(b->ExportRiffWave(44100, right.c_str()));
    Sh("sox '" + in + "' '" + File("l-ref.wav") + "' remix 1");
    Sh("sox '" + in + "' '" + File("r-ref.wav") + "' remix 2");
    EXPECT_TRUE(SameSamples(left, File("l-ref.wav")));
    EXPECT_TRUE(SameSamples(right, File("r-ref.wav")));

    // A mono file with a second clip leaves the second empty.
    Sh("sox '" + in + "' '" + File("mono.wav") + "' remix 1");
    ASSERT_TRUE(a->ImportRiffWave(doc.get(), File("mono.wav").c_str(), b.get()));
    EXPECT_EQ(a->GetDuration(), 22050);
    EXPECT_EQ(b->GetDuration(), 0);
}

TEST_F(AudRiffWave, AnEmbeddedWaveIsReadWithinItsBounds)
{
    const std::string in = File("w.wav"), project = File("project.bin");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + in + "' synth 0.1 sine 300");
    const std::string wave = ReadWholeFile(in);
    {
        std::ofstream f(project, std::ios::binary);
        f << std::string(37, 'x') << wave << std::string(5000, '\x7f');
    }
    DocPtr doc = Document(48000);
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), project.c_str(), nullptr, 37, static_cast<int64_t>(wave.size())));
    EXPECT_EQ(clip->GetDuration(), 4800);
    ASSERT_TRUE(clip->ExportRiffWave(48000, File("out.wav").c_str()));
    EXPECT_TRUE(SameSamples(in, File("out.wav")));

    // Cut short, the wave ends where its bytes end: nothing after them is taken for samples.
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), project.c_str(), nullptr, 37, static_cast<int64_t>(wave.size()) - 1000));
    EXPECT_EQ(clip->GetDuration(), 4800 - 500);

    struct Bad {
        const char* what;
        int64_t pos, length;
    } bad[] = {{"not at a wave", 36, 0}, {"past the end", 1 << 20, 0}, {"negative", -1, 0}, {"header cut", 37, 20}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(clip->ImportRiffWave(doc.get(), project.c_str(), nullptr, b.pos, b.length));
        EXPECT_EQ(AudGetLastError(), AUD_ERR_BAD_FILE);
        EXPECT_EQ(clip->GetDuration(), 4300); // unchanged
    }
    EXPECT_FALSE(clip->ImportRiffWave(doc.get(), File("none.wav").c_str()));
}

TEST_F(AudRiffWave, DeleteAllEmptiesAClipButNotItsClones)
{
    const std::string in = File("w.wav");
    Sh("sox -D -n -r 48000 -c 2 -b 24 '" + in + "' synth 0.2 pinknoise");
    DocPtr doc = Document(48000);
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
    AudEventPtr clone(clip->CreateClone());
    EXPECT_NE(clone->GetId(), clip->GetId());
    EXPECT_EQ(clip->GetRefCount(), 2);
    clip->DeleteAll();
    EXPECT_EQ(clip->GetDuration(), 0);
    EXPECT_EQ(clip->GetMaterial(), nullptr);
    EXPECT_EQ(clone->GetRefCount(), 1);
    ASSERT_TRUE(clip->ExportRiffWave(48000, File("empty.wav").c_str()));
    CAudWaveReader reader;
    ASSERT_TRUE(reader.Open(File("empty.wav")));
    EXPECT_EQ(reader.GetInfo().frames, 0);
    ASSERT_TRUE(clone->ExportRiffWave(48000, File("clone.wav").c_str()));
    EXPECT_TRUE(SameSamples(in, File("clone.wav")));
    // The emptied clip takes a file again, as an outside editor's reload does.
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), File("clone.wav").c_str()));
    EXPECT_EQ(clip->GetDuration(), 9600);
}

TEST_F(AudRiffWave, EditsEqualSoxTrimPadAndJoin)
{
    const std::string in = File("in.wav"), other = File("other.wav");
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + in + "' synth 0.5 whitenoise vol 0.5");
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + other + "' synth 0.1 sine 440");
    DocPtr doc = Document(48000);
    AudEventPtr source(CAudEvent::Create()), pasted(CAudEvent::Create());
    ASSERT_TRUE(source->ImportRiffWave(doc.get(), in.c_str()));
    ASSERT_TRUE(pasted->ImportRiffWave(doc.get(), other.c_str()));
    auto q = [](const std::string& p) { return " '" + p + "'"; };
    Sh("sox -D" + q(in) + q(File("head.wav")) + " trim 0 1000s");
    Sh("sox -D" + q(in) + q(File("tail.wav")) + " trim 3500s");
    Sh("sox -D" + q(File("head.wav")) + q(File("tail.wav")) + q(File("delete-ref.wav")));
    Sh("sox -D" + q(in) + q(File("pad-ref.wav")) + " pad 777s@5000s");
    Sh("sox -D" + q(in) + q(File("h2.wav")) + " trim 0 12000s");
    Sh("sox -D" + q(in) + q(File("t2.wav")) + " trim 12000s");
    Sh("sox -D" + q(File("h2.wav")) + q(other) + q(File("t2.wav")) + q(File("paste-ref.wav")));

    struct Edit {
        const char* name;
        bool (*apply)(CAudEvent&, const CAudEvent&);
    } edits[] = {
        {"delete", [](CAudEvent& e, const CAudEvent&) { return e.Delete(1000, 3500); }},
        {"pad", [](CAudEvent& e, const CAudEvent&) { return e.InsertSilence(5000, 777); }},
        {"paste", [](CAudEvent& e, const CAudEvent& o) { return e.Paste(12000, &o); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        AudEventPtr copy(source->CreateClone());
        ASSERT_TRUE(edit.apply(*copy, *pasted));
        const std::string out = File(std::string(edit.name) + "-out.wav");
        ASSERT_TRUE(copy->ExportRiffWave(48000, out.c_str()));
        EXPECT_TRUE(SameSamples(out, File(std::string(edit.name) + "-ref.wav")));
    }
    // The source an edit copied from never changed.
    ASSERT_TRUE(source->ExportRiffWave(48000, File("source-after.wav").c_str()));
    EXPECT_TRUE(SameSamples(in, File("source-after.wav")));

    struct Refused {
        const char* name;
        bool ok;
    } refused[] = {
        {"delete past the end", source->Delete(0, source->GetDuration() + 1)},
        {"silence past the end", source->InsertSilence(source->GetDuration() + 1, 5)},
        {"paste past the end", source->Paste(source->GetDuration() + 1, pasted.get())},
        {"paste nothing", source->Paste(0, nullptr)},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(r.ok) << r.name;
}

TEST_F(AudRiffWave, AMissingOrChangedStoreFileReadsAsSilence)
{
    const std::string in = File("in.wav");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + in + "' synth 0.1 sine 300");
    DocPtr doc = Document(48000);
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
    const auto files = StoreFiles(Store());
    ASSERT_EQ(files.size(), 1u);
    // Changed behind the engine's back: written again shorter.
    Sh("sox '" + in + "' '" + files[0].string() + "' trim 0 100s");
    AudEventPtr again(CAudEvent::Create());
    ASSERT_TRUE(again->ImportRiffWave(doc.get(), in.c_str()));
    std::filesystem::remove(StoreFiles(Store())[0] == files[0] ? StoreFiles(Store())[1] : StoreFiles(Store())[0]);
    for (CAudEvent* e : {clip.get(), again.get()}) {
        std::vector<double> samples(4800, 1.0);
        EXPECT_FALSE(e->GetWaveData(0, 4800, samples.data()));
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.0), 4800);
    }
}

TEST_F(AudRiffWave, StoreIdentitiesAreNeverUsedTwice)
{
    const std::string in = File("in.wav");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + in + "' synth 0.01 sine 300");
    DocPtr doc = Document(48000);
    AudEventPtr clip(CAudEvent::Create());
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
        names.push_back(clip->GetMaterial()->GetSegments()[0].file->GetPath());
        // The newest file goes away; its identity still is not handed out again.
        std::filesystem::remove(names.back());
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], names[2]);
    uint32_t id = 0;
    EXPECT_TRUE(CAudStore::ParseFileName("HD-0000002A.WAV", id));
    EXPECT_EQ(id, 42u);
    EXPECT_EQ(CAudStore::FileName(42), "hd-0000002a.wav");
    EXPECT_FALSE(CAudStore::ParseFileName("hd-0000002g.wav", id));

    // Without an audio folder nothing is imported.
    CAudStore::SetFolder("");
    EXPECT_FALSE(clip->ImportRiffWave(doc.get(), in.c_str()));
}

// The user moves the audio folder away and back while a recording still writes into it: the writer
// still open and a file deleted after it was written keep their identities in that folder.
TEST_F(AudRiffWave, StoreIdentitiesSurviveAMoveOfTheFolderAwayAndBack)
{
    const std::string other = Scratch() + "/other";
    const std::vector<double> frames(480, 0.25);
    auto commit = [&](CAudStore::CWriter& writer) {
        EXPECT_TRUE(writer.Write(frames.data(), static_cast<int64_t>(frames.size())));
        AudStoreFilePtr file = writer.Commit();
        return file ? file->GetPath() : std::string();
    };
    CAudStore::CWriter deleted, open, elsewhere, after1, after2;
    ASSERT_TRUE(deleted.Create(1, 48000, 16));
    const std::string deletedPath = commit(deleted);
    ASSERT_FALSE(deletedPath.empty());
    std::filesystem::remove(deletedPath);
    ASSERT_TRUE(open.Create(1, 48000, 16));  // a take still recording

    CAudStore::SetFolder(other);
    ASSERT_TRUE(elsewhere.Create(1, 48000, 16));
    EXPECT_EQ(std::filesystem::path(commit(elsewhere)).parent_path(), other);
    CAudStore::SetFolder(Store());

    ASSERT_TRUE(after1.Create(1, 48000, 16));
    ASSERT_TRUE(after2.Create(1, 48000, 16));
    const std::vector<std::string> paths = {commit(after1), commit(after2), commit(open)};
    const std::set<std::string> distinct(paths.begin(), paths.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(distinct.count(deletedPath), 0u);
    EXPECT_EQ(StoreFiles(Store()).size(), 3u);
    for (const std::string& path : paths) {
        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(path)) << path;
        EXPECT_EQ(reader.GetInfo().frames, 480) << path;
    }
}

// A clip made only to be read (an export's mix) goes with its store files, but never with a file
// another clip still plays: a clone's, an edited copy's, or one outside the audio folder.
TEST_F(AudRiffWave, AClipLetGoWithItsFilesTakesOnlyFilesNothingElseUses)
{
    const std::string in = File("in.wav");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + in + "' synth 0.05 sine 300");
    DocPtr doc = Document(48000);
    const std::string other = Scratch() + "/other";
    struct Case {
        const char* name;
        // What else holds the clip's audio (kept until the check), given the clip.
        std::function<AudEventPtr(CAudEvent&)> share;
        bool removed;
    } cases[] = {
        {"nothing else", [](CAudEvent&) { return AudEventPtr(); }, true},
        {"the file twice in the clip",
         [](CAudEvent& c) {
             EXPECT_TRUE(c.Paste(0, AudEventPtr(c.CreateClone()).get()));
             return AudEventPtr();
         },
         true},
        {"a clone", [](CAudEvent& c) { return AudEventPtr(c.CreateClone()); }, false},
        {"an edited copy",
         [](CAudEvent& c) {
             AudEventPtr copy(c.CreateClone());
             EXPECT_TRUE(copy->Delete(0, 100));
             return copy;
         },
         false},
        {"the audio folder moved away",
         [&](CAudEvent&) {
             CAudStore::SetFolder(other);
             return AudEventPtr();
         },
         false},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudEvent* clip = CAudEvent::Create();
        ASSERT_TRUE(clip->ImportRiffWave(doc.get(), in.c_str()));
        const std::string path = clip->GetMaterial()->GetSegments()[0].file->GetPath();
        EXPECT_TRUE(names.insert(path).second) << "a removed file's name came again: " << path;
        AudEventPtr sharer = c.share(*clip);
        CAudEvent::DestroyWithStoreFiles(clip);
        EXPECT_EQ(std::filesystem::exists(path), !c.removed);
        if (sharer) {
            std::vector<double> samples(100);
            EXPECT_TRUE(sharer->GetWaveData(0, 100, samples.data()));
        }
        CAudStore::SetFolder(Store());
    }
    // Only a store file of the audio folder is removed.
    EXPECT_FALSE(CAudStore::Remove(in));
    EXPECT_TRUE(std::filesystem::exists(in));
}
