// libFuzzer target: a bundle on arbitrary bytes, read as the document's open reads it: its waves
// copied into a scratch audio folder and its project image loaded. Nothing may fault; an image
// read never runs past the file, and whatever the waves were, the folder is emptied afterwards.
#include "audio/AudArchive.h"
#include "audio/AudStore.h"
#include "song/Bundle.h"
#include "song/Seq.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Scratch {
    std::string root, store, bundle;
    Scratch()
    {
        root = (std::filesystem::temp_directory_path() / ("hd-fuzz-bundle-" + std::to_string(getpid()))).string();
        store = root + "/store";
        bundle = root + "/in.bun";
        std::filesystem::create_directories(store);
        CAudStore::SetFolder(store);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    std::ofstream(scratch.bundle, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<uint8_t> image;
    if (ReadBundleProject(scratch.bundle, image) && image.size() > size)
        std::abort();
    CSeq* song = CSeq::Create();
    int status = -1;
    LoadBundle(song, scratch.bundle, &status);
    CSeq::Destroy(song);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratch.store, ec))
        std::filesystem::remove(e.path(), ec);
    return 0;
}
