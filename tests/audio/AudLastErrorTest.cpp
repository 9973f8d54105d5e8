// The engine's last error is each thread's own: an operation on another thread (the disk thread's
// writes, a worker) neither hides a failure from the thread that met it nor reports a failure to a
// thread whose operation succeeded; an error that must cross threads is handed over by the object
// that met it (a mixdown capture drained by the disk thread tells its failure in Finish).
#include "support/AudioStoreFixture.h"
#include "support/FileSizeLimit.h"

#include "audio/AudDocument.h"
#include "audio/AudMixCapture.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class AudLastError : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        doc.reset(CAudDocument::Create());
        doc->SetSampleRate(48000);
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 1 sine 440 vol 0.5");
    }
    struct DocDeleter {
        void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
    };
    std::unique_ptr<CAudDocument, DocDeleter> doc;

    bool Import(const std::string& path)
    {
        AudEventPtr clip(CAudEvent::Create());
        return clip->ImportRiffWave(doc.get(), path.c_str());
    }
    // A second of the tone exported to path; under a small file-size limit the disk is full.
    bool Export(const std::string& path, bool diskFull)
    {
        AudEventPtr clip(CAudEvent::Create());
        if (!clip->ImportRiffWave(doc.get(), File("tone.wav").c_str()))
            return false;
        std::unique_ptr<FileSizeLimit> full;
        if (diskFull) {
            full = std::make_unique<FileSizeLimit>(4096);
            EXPECT_TRUE(full->IsSet());
        }
        return clip->ExportRiffWave(48000, path.c_str());
    }
};

struct Outcome {
    bool ok;
    int error;
    uint32_t code;
};

Outcome RunAndRead(const std::function<bool()>& operation)
{
    Outcome o;
    o.ok = operation();
    int32_t result = 0;
    o.error = AudGetLastError(&o.code, &result);
    return o;
}

} // namespace

TEST_F(AudLastError, AnOperationOnAnotherThreadLeavesThisThreadsErrorAsItsOwnOperationLeftIt)
{
    const struct {
        const char* name;
        std::function<bool()> here, there;
        Outcome hereWants, thereWants;
    } cases[] = {
        // The failure here is not turned into success by the other thread's import.
        {"a failed import here, an import there",
         [&] { return Import(File("none.wav")); }, [&] { return Import(File("tone.wav")); },
         {false, AUD_ERR_BAD_FILE, 0}, {true, AUD_ERR_NONE, 0}},
        // Nor is the success here turned into the other thread's full disk.
        {"an import here, an export to a full disk there",
         [&] { return Import(File("tone.wav")); }, [&] { return Export(File("full.wav"), true); },
         {true, AUD_ERR_NONE, 0}, {false, AUD_ERR_DISK_FULL, AUD_CODE_DISK_FULL}},
        {"an export to a full disk here, a failed import there",
         [&] { return Export(File("full.wav"), true); }, [&] { return Import(File("none.wav")); },
         {false, AUD_ERR_DISK_FULL, AUD_CODE_DISK_FULL}, {false, AUD_ERR_BAD_FILE, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome here = RunAndRead(c.here);
        EXPECT_EQ(here.ok, c.hereWants.ok);
        EXPECT_EQ(here.error, c.hereWants.error);
        Outcome there{};
        std::thread other([&] { there = RunAndRead(c.there); });
        other.join();
        EXPECT_EQ(there.ok, c.thereWants.ok);
        EXPECT_EQ(there.error, c.thereWants.error);
        EXPECT_EQ(there.code, c.thereWants.code);
        // What this thread's caller reads after its own call, as the song files and the export do.
        uint32_t code = 0;
        int32_t result = 0;
        EXPECT_EQ(AudGetLastError(&code, &result), c.hereWants.error);
        EXPECT_EQ(code, c.hereWants.code);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(AudLastError, AMixdownCaptureTellsTheDiskThreadsFailedWriteInItsFinish)
{
    // A second of the output, taken as the cycle takes it, written by the disk side on a thread of
    // its own into a disk that is full; the command that ends the mix asks on its thread.
    CAudMixCapture capture;
    ASSERT_TRUE(capture.Create(0, 48000));
    std::vector<float> left(48000, 0.25f), right(48000, -0.25f);
    const float* outs[2] = {left.data(), right.data()};
    capture.Take(outs, 2, 48000);
    int diskThreadError = AUD_ERR_NONE;
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.IsSet());
        std::thread disk([&] {
            capture.Drain();
            diskThreadError = AudGetLastError();
        });
        disk.join();
    }
    EXPECT_EQ(diskThreadError, AUD_ERR_DISK_FULL);
    ASSERT_TRUE(Import(File("tone.wav")));
    EXPECT_EQ(AudGetLastError(), AUD_ERR_NONE);

    CAudEvent* sides[2] = {nullptr, nullptr};
    EXPECT_FALSE(capture.Finish(&sides[0], &sides[1]));
    EXPECT_EQ(sides[0], nullptr);
    EXPECT_EQ(sides[1], nullptr);
    uint32_t code = 0;
    int32_t result = 0;
    EXPECT_EQ(AudGetLastError(&code, &result), AUD_ERR_DISK_FULL);
    EXPECT_EQ(code, AUD_CODE_DISK_FULL);
}
