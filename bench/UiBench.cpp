// Control-background gradient fills and the property round trips a dialog exchange makes.
#include "platform/ui/UiApp.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "props/PropMBT.h"
#include "props/PropSysx.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <string>

namespace {

// One fill of a 200 x 24 button background, the size the callers cache.
void BM_FillGradientHorizontal(benchmark::State& state)
{
    CUiApp::Ensure();
    QImage image(200, 24, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        CDC dc(p);
        FillGradientHorizontal(dc, CRect(0, 0, 200, 24), RGB(40, 60, 200), RGB(230, 230, 250), RGB(0, 0, 0));
    }
    benchmark::DoNotOptimize(image.pixel(199, 23));
}
BENCHMARK(BM_FillGradientHorizontal);

// Parse and format of a full 255-byte system-exclusive message.
void BM_SysxParseFormat(benchmark::State& state)
{
    std::string text = "F0";
    for (int i = 0; i < 253; ++i)
        text += " 7E";
    text += " F7";
    CPropSysx p(0, nullptr);
    std::string out;
    for (auto _ : state) {
        p.Parse(text.c_str(), nullptr);
        p.Format(out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SysxParseFormat);

// Parse and format of a measure:beat:tick time through the song's meter/key map.
void BM_MBTParseFormat(benchmark::State& state)
{
    CSeq* song = CSeq::Create();
    CPropMBT p(0, 0, INT32_MAX);
    std::string out;
    for (auto _ : state) {
        p.Parse("123:3:45", song);
        p.Format(out, song);
        benchmark::DoNotOptimize(out.data());
    }
    CSeq::Destroy(song);
}
BENCHMARK(BM_MBTParseFormat);

}  // namespace
