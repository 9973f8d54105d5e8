// A video file's audio stream into engine clips, sample for sample as ffmpeg writes it to a wave.
#include <gtest/gtest.h>

#include "audio/AudDocument.h"
#include "audio/AudProgress.h"
#include "support/AudioStoreFixture.h"
#include "support/VideoClipFiles.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"

#include <cmath>

using namespace hd::test;

namespace {

// Imports the audio of test clips into an audio document and compares it with ffmpeg's output. The
// fixture's Import opens the clip, makes a document at the clip's own rate and hands over the left
// and right events; Samples turns an event back into 16-bit values. The failure tests use the same
// route for a clip without audio and for an import cancelled by a progress sink, and expect no
// events from either.
struct AudDocFreer {
    void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
};

class VideoAudioImportTest : public AudioStoreFixture {
protected:
    // Imports the clip's audio into a document at the stream's own rate.
    int32_t Import(const std::string& name, AudEventPtr& left, AudEventPtr& right, std::string& text)
    {
        int32_t result = vidOk;
        m_clip = CVideoClip::Create(VideoClipFile(name), result);
        // Import returns a value, so a fatal ASSERT cannot be used in it; the explicit return
        // below stops the work instead.
        EXPECT_TRUE(m_clip) << result;
        if (!m_clip)
            return result;
        m_doc.reset(CAudDocument::Create());
        // Set before the import, so that the samples can be compared one to one without a rate
        // conversion. A clip that reports no rate leaves the document's own.
        if (m_clip->GetFacts().audioRate > 0)
            m_doc->SetSampleRate(m_clip->GetFacts().audioRate);
        CAudEvent *l = nullptr, *r = nullptr;
        result = CVideoPlayer::ImportAudio(m_doc.get(), *m_clip, &l, &r, text);
        // The events are handed over on failure as well, which lets the tests check that they
        // stayed null.
        left.reset(l);
        right.reset(r);
        return result;
    }
    // The clip's samples as 16-bit values.
    static std::vector<int16_t> Samples(const CAudEvent& e)
    {
        std::vector<double> v(static_cast<size_t>(e.GetDuration()));
        EXPECT_TRUE(e.GetWaveData(0, e.GetDuration(), v.data()));
        std::vector<int16_t> s(v.size());
        // One 16-bit step is 1/32768 in the event's doubles, so 0.5 becomes 16384. Rounding keeps
        // a tiny error from dropping a value to the step below.
        for (size_t i = 0; i < v.size(); ++i)
            s[i] = static_cast<int16_t>(std::lround(v[i] * 32768.0));
        return s;
    }

    std::unique_ptr<CVideoClip> m_clip;
    std::unique_ptr<CAudDocument, AudDocFreer> m_doc;
};

// Stereo fills two clips, mono one; each channel equals ffmpeg's decoding of it.
TEST_F(VideoAudioImportTest, EqualsFfmpegSampleForSample)
{
    struct Case {
        const char* clip;
        int channels;
    };
    for (const Case& c : {Case{"stereo.avi", 2}, Case{"mono.mpg", 1}, Case{"distant.mov", 2}}) {
        SCOPED_TRACE(c.clip);
        AudEventPtr left, right;
        std::string text;
        ASSERT_EQ(Import(c.clip, left, right, text), vidOk) << text;
        ASSERT_TRUE(left);
        EXPECT_EQ(bool(right), c.channels == 2);
        const std::vector<int16_t> want = FfmpegAudio(m_clip->GetPath(), c.channels);
        ASSERT_FALSE(want.empty());
        // ffmpeg's samples are interleaved, so their number is frames times channels. This must
        // hold before the loop below indexes them.
        ASSERT_EQ(left->GetDuration() * c.channels, static_cast<int64_t>(want.size()));
        const std::vector<int16_t> l = Samples(*left);
        const std::vector<int16_t> r = right ? Samples(*right) : std::vector<int16_t>();
        size_t differ = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            // For stereo, frame 3 is compared with want[6] on the left and want[7] on the right;
            // for mono with want[3]. Differences are counted so that a bad decode gives one
            // failure, not thousands.
            differ += l[i] != want[i * c.channels];
            if (c.channels == 2)
                differ += r[i] != want[i * 2 + 1];
        }
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(VideoAudioImportTest, NoAudioStreamFailsWithItsText)
{
    AudEventPtr left, right;
    std::string text;
    EXPECT_LT(Import("silent.avi", left, right, text), 0);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    EXPECT_FALSE(text.empty());
}

// Answers 1, which cancels, just to a call whose total is 0, and lets the others go on. The test
// therefore depends on the import making at least one such call.
struct CancellingAdvise : CAudProgressAdvise {
    int OnProgress(int64_t, int64_t total, const char*, int) override { return total == 0 ? 1 : 0; }
};

TEST_F(VideoAudioImportTest, CancelInTheProgressSinkAborts)
{
    CancellingAdvise cancel;
    AudSetProgressAdvise(&cancel);
    AudEventPtr left, right;
    std::string text;
    const int32_t result = Import("distant.mov", left, right, text);
    // The sink is a local object, so its pointer is withdrawn as soon as the import returns.
    AudSetProgressAdvise(nullptr);
    EXPECT_EQ(result, vidAbort);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
}

}  // namespace
