// Settings reads and writes, INI reads, string-table look-ups and a schedule pass.
#include "QRVUtil/ScheduleThread.h"
#include "QRVUtil/StringDictDict.h"
#include "settings/RegKey.h"
#include "platform/profile/PrivateProfile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// A private program-data folder with a settings store of about 500 values and a 200-key INI file.
struct SettingsHome {
    std::string dir;
    SettingsHome()
    {
        char tmpl[] = "/tmp/hd-bench-settings-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("HEARTHDESK_HOME", dir.c_str(), 1);
        RegUnloadAll();
        for (int k = 0; k < 20; ++k) {
            CRegKey key(("Section" + std::to_string(k)).c_str(), CRegKeyBase::modeCreate);
            for (int v = 0; v < 25; ++v)
                key.SetDword(("Value" + std::to_string(v)).c_str(), static_cast<uint32_t>(v));
        }
        std::string ini = "[Options]\n";
        for (int v = 0; v < 200; ++v)
            ini += "Key" + std::to_string(v) + "=" + std::to_string(v) + "\n";
        std::string path = dir + "/BENCH.INI";
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(ini.c_str(), f);
        std::fclose(f);
    }
    ~SettingsHome()
    {
        RegUnloadAll();
        std::filesystem::remove_all(dir);
    }
};

SettingsHome& Home()
{
    static SettingsHome home;
    return home;
}

// Open a product subkey, read one number, close: the common settings read.
void BM_RegKeyOpenReadClose(benchmark::State& state)
{
    Home();
    for (auto _ : state) {
        CRegKey key("Section10");
        benchmark::DoNotOptimize(key.GetDword("Value24", 0));
    }
}
BENCHMARK(BM_RegKeyOpenReadClose);

// Open, write one number, close: the close saves the whole store atomically (with fsync).
void BM_RegKeyWriteAndSave(benchmark::State& state)
{
    Home();
    uint32_t n = 0;
    for (auto _ : state) {
        CRegKey key("Section10", CRegKeyBase::modeCreate);
        key.SetDword("Counter", ++n);
    }
}
BENCHMARK(BM_RegKeyWriteAndSave)->Unit(benchmark::kMicrosecond);

// One number from a 200-key INI file that is already cached.
void BM_ProfileGetInt(benchmark::State& state)
{
    std::string path = Home().dir + "/BENCH.INI";
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileInt("options", "Key199", 0, path.c_str()));
}
BENCHMARK(BM_ProfileGetInt);

// A cached string-table text: two dictionary look-ups.
void BM_GetResStringCached(benchmark::State& state)
{
    CResModule module;
    for (int id = 0; id < 2000; ++id)
        module.SetString(id, "text " + std::to_string(id));
    for (int id = 0; id < 2000; ++id)
        GetResString(&module, id);
    int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetResString(&module, id));
        id = (id + 7) % 2000;
    }
}
BENCHMARK(BM_GetResStringCached);

// One pass over 100 timers of which every one is due.
void BM_SchedulePass100Due(benchmark::State& state)
{
    struct Nop : IScheduleClient {
        void OnScheduleTimer(uint32_t) override {}
    } client;
    CScheduleThread sched;
    uint32_t id;
    for (int i = 0; i < 100; ++i)
        sched.AddTimer(&client, 0, &id);
    uint32_t now = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sched.RunDueTimers(now++));
}
BENCHMARK(BM_SchedulePass100Due);
} // namespace

namespace {
// Copying a tree of 20 keys with 25 values each, as the settings migration does.
void BM_CopyKeyTree20Keys(benchmark::State& state)
{
    Home();
    CRegKey source(CRegKey::AbsolutePath{}, kProductKey);
    int n = 0;
    for (auto _ : state) {
        std::string target = "Software\\BenchCopy" + std::to_string(n++ % 4);
        CRegKey dest(CRegKey::AbsolutePath{}, target.c_str(), CRegKeyBase::modeCreate);
        CopyKeyTree(source, dest);
    }
}
BENCHMARK(BM_CopyKeyTree20Keys)->Unit(benchmark::kMillisecond);
} // namespace
