// The engine's long operations tell the installed progress sink how far they got, end with a
// report of total 0, and a cancel in the sink fails them with error 4 leaving no file of theirs:
// an import leaves the store empty, an export leaves the file it would have replaced as it was, a
// bundle written leaves no target and a bundle read leaves nothing in the store. The sink is the
// installing thread's own: an operation on another thread reports to that thread's sink, or none.
#include "support/AudioStoreFixture.h"

#include "audio/AudArchive.h"
#include "audio/AudDocument.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Answers "go on" until its cancel report, and keeps every report.
struct RecordingSink : CAudProgressAdvise {
    int cancelAt = -1; // the report (counting from 0) that answers cancel; -1 never
    std::vector<std::pair<int64_t, int64_t>> reports;
    int OnProgress(int64_t done, int64_t total, const char*, int) override
    {
        reports.emplace_back(done, total);
        return static_cast<int>(reports.size()) - 1 == cancelAt ? 0 : 1;
    }
    int Progressing() const
    {
        int n = 0;
        for (auto& r : reports)
            n += r.second != 0;
        return n;
    }
};

struct SinkScope {
    explicit SinkScope(CAudProgressAdvise* sink) { AudSetProgressAdvise(sink); }
    ~SinkScope() { AudSetProgressAdvise(nullptr); }
};

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files.push_back(e.path().filename().string());
    return files;
}

class AudProgress : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        doc.reset(CAudDocument::Create());
        doc->SetSampleRate(48000);
        // Ten seconds of stereo: many blocks, so that a cancel lands midway.
        Sh("sox -D -n -r 48000 -c 2 -b 24 '" + File("long.wav") + "' synth 10 whitenoise vol 0.5");
    }
    struct DocDeleter {
        void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
    };
    std::unique_ptr<CAudDocument, DocDeleter> doc;
};

} // namespace

TEST_F(AudProgress, AnImportReportsItsWayToTheEndAndClosesTheBox)
{
    RecordingSink sink;
    SinkScope installed(&sink);
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), File("long.wav").c_str()));
    ASSERT_GE(sink.Progressing(), 3);
    int64_t last = -1;
    for (size_t i = 0; i + 1 < sink.reports.size(); ++i) {
        EXPECT_EQ(sink.reports[i].second, 480000);
        EXPECT_GE(sink.reports[i].first, last);
        last = sink.reports[i].first;
    }
    EXPECT_EQ(sink.reports.back(), std::make_pair(int64_t(0), int64_t(0)));
}

TEST_F(AudProgress, ACancelledOperationFailsWithErrorFourAndLeavesNoFile)
{
    // What each operation leaves when it finishes, to cancel it midway next.
    AudEventPtr source(CAudEvent::Create());
    ASSERT_TRUE(source->ImportRiffWave(doc.get(), File("long.wav").c_str()));
    const std::string storeFile = source->GetMaterial()->GetSegments()[0].file->GetPath();
    const std::vector<uint8_t> image = {'p', 'r', 'o'};
    ASSERT_TRUE(CAudArchive::WriteBundle(File("whole.bun").c_str(), {storeFile}, image.data(), image.size()));
    std::ofstream(File("old.wav")) << "what was there";

    struct Case {
        const char* name;
        std::function<bool()> run;
        std::function<void()> check;
    } cases[] = {
        {"import", [&] {
             AudEventPtr clip(CAudEvent::Create());
             return clip->ImportRiffWave(doc.get(), File("long.wav").c_str());
         },
         [&] { EXPECT_EQ(FilesIn(Store()), std::vector<std::string>{CAudStore::FileName(1)}); }},
        {"export over a file", [&] { return source->ExportRiffWave(48000, File("old.wav").c_str()); },
         [&] { EXPECT_EQ(ReadWholeFile(File("old.wav")), "what was there"); }},
        {"bundle written", [&] {
             return CAudArchive::WriteBundle(File("new.bun").c_str(), {storeFile}, image.data(), image.size());
         },
         [&] { EXPECT_FALSE(std::filesystem::exists(File("new.bun"))); }},
        {"bundle read", [&] { return CAudArchive::PreLoadBundle(doc.get(), File("whole.bun").c_str()); },
         [&] { EXPECT_EQ(FilesIn(Store()).size(), 1u); }},
    };
    const auto scratchBefore = FilesIn(Scratch());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        sink.cancelAt = 2;
        SinkScope installed(&sink);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(AudGetLastError(), AUD_ERR_CANCELLED);
        EXPECT_EQ(sink.reports.size(), 4u); // three reports, the third cancelling, then the end
        EXPECT_EQ(sink.reports.back().second, 0);
        c.check();
        // No temporary file beside the targets, none left in the store.
        EXPECT_EQ(FilesIn(Scratch()).size(), scratchBefore.size());
        EXPECT_EQ(FilesIn(Store()).size(), 1u);
    }
    CAudArchive::EndBundle(doc.get());
}

TEST_F(AudProgress, WithoutASinkOperationsRunToTheirEnd)
{
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), File("long.wav").c_str()));
    ASSERT_TRUE(clip->ExportRiffWave(48000, File("out.wav").c_str()));
    EXPECT_TRUE(SameSamples(File("out.wav"), File("long.wav")));
}

TEST_F(AudProgress, AnOperationOnAnotherThreadReportsToThatThreadsSinkNotToThisOne)
{
    RecordingSink mine;
    SinkScope installed(&mine);
    struct Case {
        const char* name;
        bool sinkThere;  // whether the other thread installs a sink of its own
    } cases[] = {{"no sink there", false}, {"a sink of its own there", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink theirs;
        bool imported = false;
        CAudProgressAdvise* seenThere = &mine;
        std::thread other([&] {
            seenThere = AudGetProgressAdvise();
            if (c.sinkThere)
                AudSetProgressAdvise(&theirs);
            AudEventPtr clip(CAudEvent::Create());
            imported = clip->ImportRiffWave(doc.get(), File("long.wav").c_str());
        });
        other.join();
        EXPECT_TRUE(imported);
        EXPECT_EQ(seenThere, nullptr);
        EXPECT_TRUE(mine.reports.empty());
        EXPECT_EQ(theirs.reports.empty(), !c.sinkThere);
        // The other thread's install left this thread's sink where it was.
        EXPECT_EQ(AudGetProgressAdvise(), &mine);
    }
    // This thread's own operation still reports to it.
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(doc.get(), File("long.wav").c_str()));
    EXPECT_GE(mine.Progressing(), 3);
}
