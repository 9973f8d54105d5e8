// Panel files and images: load and save of a panel of 1000 widgets holding 100 distinct 64 KB
// pictures, paste of a 200-widget image, and 127 undo images of a selection holding a 1 MB
// picture (the records' bytes against the picture's, which they share).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelUndo.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "platform/sys/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A 24-bit picture of about bytes, its pixels made from seed.
CSharedBitmap BenchPicture(int seed, int width, int height)
{
    const size_t row = size_t((24 * width + 31) / 32 * 4);
    std::vector<uint8_t> dib(40 + row * size_t(height));
    dib[0] = 40;
    for (int i = 0; i < 4; ++i) {
        dib[4 + i] = uint8_t(width >> (8 * i));
        dib[8 + i] = uint8_t(height >> (8 * i));
    }
    dib[12] = 1, dib[14] = 24;
    for (size_t i = 40; i < dib.size(); ++i)
        dib[i] = uint8_t(i * 31 + size_t(seed) * 977);
    CSharedBitmap bitmap;
    bitmap.SetDib(std::move(dib));
    return bitmap;
}

struct SBigPanel {
    SBigPanel(int widgets, int pictures)
    {
        std::vector<CSharedBitmap> images;
        for (int i = 0; i < pictures; ++i)
            images.push_back(BenchPicture(i, 128, 170)); // 65 320 bytes of pixels
        for (int i = 0; i < widgets; ++i) {
            CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &panel, panel.GetRootCluster());
            w->SetRect(10 + (i % 40) * 40, 10 + (i / 40) * 60, 36, 56);
            if (pictures)
                w->GetCtl()->SetForeBitmap(images[size_t(i % pictures)]);
        }
    }
    CPanelHostDefaults host;
    CPanel panel{&host, nullptr};
};

// Goal: under 50 ms.
void BM_PanelFileSave(benchmark::State& state)
{
    SBigPanel big(1000, 100);
    size_t bytes = 0;
    // One buffer for every round: what is measured is the writer, not the machine's page faults
    // while a new 7 MB buffer grows (a save to disk goes through a fixed 64 KB buffer).
    std::vector<uint8_t> buffer;
    buffer.reserve(size_t(8) << 20);
    for (auto _ : state) {
        CMemFile file(std::move(buffer));
        WritePanelFile(big.panel, file, 0);
        bytes = file.Data().size();
        buffer = file.Detach();
        buffer.clear();
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PanelFileSave)->Unit(benchmark::kMillisecond);

// Goal: under 50 ms (the pictures shared by hash, not compared with every live one).
void BM_PanelFileLoad(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        SBigPanel big(1000, 100);
        CMemFile file;
        WritePanelFile(big.panel, file, 0);
        bytes = file.Data();
    }
    CPanelHostDefaults host;
    for (auto _ : state) {
        CPanel panel(&host, nullptr);
        CMemFile file(bytes);
        benchmark::DoNotOptimize(ReadPanelFile(panel, file, kPanelReadLayout, nullptr));
        state.PauseTiming(); // the panel's destruction is not the load
        panel.RemoveAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelFileLoad)->Unit(benchmark::kMillisecond);

void BM_PanelPaste200(benchmark::State& state)
{
    std::vector<uint8_t> image;
    {
        SBigPanel big(200, 10);
        for (int i = 0; i < big.panel.GetRootCluster()->GetChildCount(); ++i)
            big.panel.ToggleWidgetSelection(big.panel.GetRootCluster()->GetChild(i));
        CMemFile file;
        big.panel.WriteSelectionImage(file);
        image = file.Data();
    }
    CPanelHostDefaults host;
    CPanel panel(&host, nullptr);
    for (auto _ : state) {
        CMemFile file(image);
        benchmark::DoNotOptimize(panel.ReadImage(file));
        state.PauseTiming();
        panel.RemoveAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelPaste200)->Unit(benchmark::kMillisecond);

// 127 undo images of one widget holding a 1 MB picture: the records hold their images' bytes,
// the picture stays one shared image.
void BM_PanelUndoImages127(benchmark::State& state)
{
    SBigPanel big(1, 0);
    const CSharedBitmap picture = BenchPicture(7, 512, 683); // 1 049 088 bytes of pixels
    CWidget* w = big.panel.GetRootCluster()->GetChild(0);
    w->GetCtl()->SetForeBitmap(picture);
    big.panel.ToggleWidgetSelection(w);
    size_t recordBytes = 0;
    int live = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CUndoWidgetImages>> records;
        for (int i = 0; i < 127; ++i) {
            records.push_back(std::make_unique<CUndoWidgetImages>(&big.panel));
            records.back()->Save();
        }
        state.PauseTiming();
        recordBytes = 0;
        for (const auto& r : records)
            recordBytes += r->GetImage().size();
        live = CSharedBitmap::GetLiveCount();
        state.ResumeTiming();
    }
    state.counters["record_bytes_total"] = double(recordBytes);
    state.counters["picture_bytes"] = double(picture.GetDib().size());
    state.counters["live_images"] = live;
}
BENCHMARK(BM_PanelUndoImages127)->Unit(benchmark::kMillisecond);

} // namespace
