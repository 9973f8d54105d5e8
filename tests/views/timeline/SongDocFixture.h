// A song document with a private settings folder, and meters laid out by measure for the tests
// of the snapping and the ruler.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "support/TestHome.h"

class SongDocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(64);
        song = doc->GetSong();
    }
    void TearDown() override
    {
        doc.reset();
        RegUnloadAll();
    }
    // beats / 4 from the given measure on.
    void SetMeter(int measure, int beats)
    {
        MeterKeyEntry e;
        e.measure = measure;
        e.beats = beats;
        e.beatValue = 2;
        ASSERT_TRUE(song->GetMeterKeyMap()->InsertEntry(e));
        song->GetMeterKeyMap()->Recalc(0);
    }

    TestHome home;
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
};
