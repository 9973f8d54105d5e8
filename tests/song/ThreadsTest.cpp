// The recorder appends to the play song on the input thread while the user-interface thread edits
// another song; both take and return payload handles. Run under ThreadSanitizer (HD_TSAN=ON).
#include <gtest/gtest.h>

#include <thread>

#include "SongFixture.h"
#include "song/EventPayloadTable.h"

// One thread appends 20000 events to a clip of one song while the test's own thread inserts into
// and deletes from a clip of a second song. The threads share no song or clip, only the payload
// table behind the sysex and text events. The input thread is joined before its clip is read, and
// the table's used count is compared with its starting value once both songs are gone.
TEST(SongThreads, AppendingOnOneThreadWhileEditingAnotherSong)
{
    uint32_t baseline = CEventPayloadTable::GetUsedCount();
    {
        SongPtr playSong = MakeSong(), otherSong = MakeSong();
        CStream* take = CStream::Create(CTrack::Create(playSong.get(), 1), 0, false);
        CStream* edited = CStream::Create(CTrack::Create(otherSong.get(), 1), 0, true);
        constexpr int kEvents = 20000;

        std::thread input([take] {
            const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0xF7};
            for (int i = 0; i < kEvents; ++i) {
                CEvent e;
                if (i % 3 == 0)
                    e.InitSysxData(sysx, 4);
                else
                    e.Init(CEvent::Note, 0);
                e.SetTime(i);
                take->AppendEvent(e);
            }
        });
        for (int i = 0; i < kEvents; ++i) {
            CEvent text;
            text.InitText(CEvent::Lyric, "la");
            text.SetTime(i % 500);
            edited->InsertEvents(edited->FindTimeAfter(text.GetTime()), text, 1);
            // Runs for i = 3, 7, 11 and so on, 5000 times in all, which leaves the 15000 events
            // expected below.
            if (i % 4 == 3)
                edited->DeleteEvents(edited->GetEventCount() / 2, 1);
        }
        edited->Sort();
        input.join();

        ASSERT_TRUE(take->SetListed(true));
        EXPECT_EQ(take->GetEventCount(), kEvents);
        // Index 3 is divisible by 3, so this event took the sysex branch with its 4 bytes.
        EXPECT_EQ(take->GetEventPtr(3, nullptr)->GetSysxLength(), 4);
        EXPECT_EQ(edited->GetEventCount(), kEvents - kEvents / 4);
        EXPECT_STREQ(edited->GetEventPtr(0, nullptr)->GetText(), "la");
    }
    EXPECT_EQ(CEventPayloadTable::GetUsedCount(), baseline);
}
