// libFuzzer target: the tip-of-the-day reader on arbitrary bytes. Every read ends (a file
// without a tip stops after one pass), and a tip never ends in white space.
#include "app/TipFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/hd-fuzz-tipfile-" + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CTipFile file;
    if (!file.Open(path))
        return 0;
    // Start somewhere in the middle, as a kept position would.
    if (size > 0 && !file.Seek(long(data[0]) % long(size + 1)))
        std::abort();
    for (int i = 0; i < 4; ++i) {
        std::string tip;
        const CTipFile::EResult r = file.ReadNextTip(tip);
        if (!tip.empty() && (tip.back() == ' ' || tip.back() == '\n' || tip.back() == '\t'))
            std::abort();
        if (r == CTipFile::kNoTip && !tip.empty())
            std::abort();
        if (r != CTipFile::kTip)
            break;
    }
    file.Close();
    std::remove(path.c_str());
    return 0;
}
