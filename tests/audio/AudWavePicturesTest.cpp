// The audio engine's waveform pictures: each column's lowest and highest sample, the clip's end
// respected however far the caller asks, and no picture without material.
#include <gtest/gtest.h>

#include "audio/AudEvent.h"
#include "audio/AudWavePictures.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Samples : IAudWaveData {
    std::vector<int32_t> values;
    bool Read(int64_t first, int64_t last, int32_t* out) const override
    {
        if (first < 0 || last >= static_cast<int64_t>(values.size()))
            return false;
        std::copy(values.begin() + first, values.begin() + last + 1, out);
        return true;
    }
};

struct EventDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};

} // namespace

TEST(AudWavePictures, ColumnsHoldTheirLowestAndHighestSample)
{
    auto data = std::make_shared<Samples>();
    // 200 000 samples (more than one read block): a ramp with one spike down and one up.
    for (int i = 0; i < 200000; ++i)
        data->values.push_back(i);
    data->values[10] = -5000;
    data->values[150001] = INT32_MAX;
    std::unique_ptr<CAudEvent, EventDeleter> event(CAudEvent::Create());
    event->SetDuration(200000);
    event->SetWaveData(data);

    CAudWavePictures pictures;
    std::vector<int32_t> columns(8);
    bool notReady = true;
    // The clips pane asks up to one past the end; the picture stops at the last sample.
    ASSERT_TRUE(pictures.GetWavePicture(event.get(), 0, 200000, columns.data(), 4, &notReady));
    EXPECT_FALSE(notReady);
    EXPECT_EQ(columns, (std::vector<int32_t>{-5000, 49999, 50000, 99999, 100000, 149999, 150000, INT32_MAX}));

    // More columns than samples: each column shows the sample it falls on.
    std::vector<int32_t> wide(2 * 6);
    ASSERT_TRUE(pictures.GetWavePicture(event.get(), 9, 11, wide.data(), 6, nullptr));
    EXPECT_EQ(wide, (std::vector<int32_t>{9, 9, 9, 9, -5000, -5000, -5000, -5000, 11, 11, 11, 11}));

    EXPECT_TRUE(pictures.IsPictureReady(event.get()));
}

TEST(AudWavePictures, NoPictureWithoutMaterialOrOutsideTheClip)
{
    std::unique_ptr<CAudEvent, EventDeleter> event(CAudEvent::Create());
    event->SetDuration(100);
    CAudWavePictures pictures;
    std::vector<int32_t> columns(4);
    EXPECT_FALSE(pictures.GetWavePicture(event.get(), 0, 99, columns.data(), 2, nullptr));  // no material
    auto data = std::make_shared<Samples>();
    data->values.assign(100, 7);
    event->SetWaveData(data);
    EXPECT_TRUE(pictures.GetWavePicture(event.get(), 0, 99, columns.data(), 2, nullptr));
    EXPECT_FALSE(pictures.GetWavePicture(event.get(), 100, 120, columns.data(), 2, nullptr));
    EXPECT_FALSE(pictures.GetWavePicture(event.get(), 0, 99, columns.data(), 0, nullptr));
    EXPECT_FALSE(pictures.GetWavePicture(nullptr, 0, 99, columns.data(), 2, nullptr));
}
