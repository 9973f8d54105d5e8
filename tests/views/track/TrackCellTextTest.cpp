// The texts of a track's cells for the values that have their own forms: no channel, no bank,
// no volume or pan, an audio track, the MIDI input channels and where a track records from.
#include "views/track/TrackCellText.h"

#include "document/PlayTransport.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/track/TrackColumn.h"

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh song with one added track, number 2, which the source test looks up by
// that number. TearDown destroys the song alone and leaves the track pointer unused.
struct SongFixture : ::testing::Test {
    void SetUp() override
    {
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        track = CTrack::Create(song, 2);
        ASSERT_NE(track, nullptr);
    }
    void TearDown() override { CSeq::Destroy(song); }
    CSeq* song = nullptr;
    CTrack* track = nullptr;
};

} // namespace

TEST(TrackCellText, MidiSourceListsTheChannelsWithoutATrailingComma)
{
    // Bit n of the mask stands for channel n + 1, so 0x5 (bits 0 and 2) reads "1, 3" and 0x8000
    // (bit 15) reads "16". The top bit means Omni and wins over any channel bits set beside it.
    const struct {
        uint32_t mask;
        const char* text;
    } cases[] = {
        {0x5, "MIDI Chn. 1, 3"},
        {0x1, "MIDI Chn. 1"},
        {0x8000, "MIDI Chn. 16"},
        {0x80000005u, "MIDI Omni"},
        {0x80000000u, "MIDI Omni"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMidiSource(c.mask), c.text) << std::hex << c.mask;
}

TEST_F(SongFixture, MissingValuesShowDashes)
{
    // Here -1 marks a value as missing; the channel then shows two dashes, the others three.
    track->SetChannel(-1);
    track->SetBank(-1);
    track->SetVolume(-1);
    track->SetPan(-1);
    EXPECT_EQ(FormatTrackCellText(ColChannel, track), "--");
    EXPECT_EQ(FormatTrackCellText(ColBank, track), "---");
    EXPECT_EQ(FormatTrackCellText(ColVolume, track), "---");
    EXPECT_EQ(FormatTrackCellText(ColPan, track), "---");
    // Channels are stored from 0 but shown from 1, so 9 reads "10". Pan 0 is a real value and must
    // not turn into dashes.
    track->SetChannel(9);
    track->SetVolume(100);
    track->SetPan(0);
    EXPECT_EQ(FormatTrackCellText(ColChannel, track), "10");
    EXPECT_EQ(FormatTrackCellText(ColVolume, track), "100");
    EXPECT_EQ(FormatTrackCellText(ColPan, track), "0");
    // Kinds without text, and none at all for a missing track.
    EXPECT_EQ(FormatTrackCellText(ColMute, track), "");
    EXPECT_EQ(FormatTrackCellText(99, track), "");
    EXPECT_EQ(FormatTrackCellText(ColName, nullptr), "");
}

TEST_F(SongFixture, AnAudioTrackHasNoKeyOrTimeOffset)
{
    track->SetKeyPlus(3);
    EXPECT_EQ(FormatTrackCellText(ColKeyPlus, track), "3");
    // Port -1 makes this an audio track: the key offset of 3 set above gives way to "n/a", while
    // the velocity offset still shows its number.
    track->SetPort(-1);
    EXPECT_EQ(FormatTrackCellText(ColKeyPlus, track), "n/a");
    EXPECT_EQ(FormatTrackCellText(ColTimePlus, track), "n/a");
    EXPECT_EQ(FormatTrackCellText(ColVelPlus, track), "0");
}

TEST_F(SongFixture, SourceComesFromTheAudioInputTheChannelsOrTheCurrentTrack)
{
    int32_t value = -1;
    EXPECT_EQ(GetSourceKind(song, 2, 0, value), SourceNone);
    // The third argument is the current track: 7 matches it and gets the Omni source, 8 does not
    // and gets none.
    EXPECT_EQ(GetSourceKind(song, 7, 7, value), SourceCurrentOmni);  // no track there
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GetSourceKind(song, 8, 7, value), SourceNone);
    track->SetMidiInputChannels(0x5, 0xFFFFFFFFu);
    EXPECT_EQ(GetSourceKind(song, 2, 0, value), SourceMidi);
    EXPECT_EQ(FormatSourceText(SourceMidi, value, IPlayTransport::None()), "MIDI Chn. 1, 3");
    // The channel mask set above is still there, so this shows that an audio input takes
    // precedence; value now carries the input, 1, instead of the mask.
    track->SetAudioInput(1);
    EXPECT_EQ(GetSourceKind(song, 2, 0, value), SourceAudio);
    EXPECT_EQ(value, 1);
}
