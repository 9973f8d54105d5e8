// libFuzzer target: the project file's audio effect chunks (the first byte picks the loops' and
// inserts' or the outputs') on arbitrary input, effects made from the LV2 plug-ins installed
// here. Whatever loads saves to bytes that load to chains that save the same bytes.
#include "audio/AudDocument.h"
#include "plugins/AudFxArchive.h"
#include "song/SeqAudFxHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int Read(ISeqAudFxHost& host, bool masters, CAudDocument& doc, const uint8_t* data, size_t size)
{
    return masters ? host.ReadMasters(doc, data, size) : host.ReadLoopsAndInserts(doc, data, size);
}

bool Write(ISeqAudFxHost& host, bool masters, const CAudDocument& doc, std::vector<uint8_t>& out)
{
    return masters ? host.WriteMasters(doc, out) : host.WriteLoopsAndInserts(doc, out);
}

}  // namespace

// sord (under lilv's state reader) loses the expanded text of a literal's datatype that is not an
// absolute IRI when it refuses it: 39 bytes per refused literal of a damaged project, in the
// distribution's library. The state is refused as it should be; only that leak is not ours to mend.
// swh's vinyl plug-in frees an instance without the 36-byte table it callocs when instantiated
// (lilv_plugin_instantiate then lilv_instance_free alone shows it).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:sord_node_from_serd_node\nleak:vynil-swh.lv2\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (CAudFxArchive::Install(), true);
    (void)installed;
    if (size < 1)
        return 0;
    ISeqAudFxHost& host = *ISeqAudFxHost::Get();
    const bool masters = data[0] & 1;
    CAudDocument* doc = CAudDocument::Create();
    doc->SetSampleRate(48000);
    Read(host, masters, *doc, data + 1, size - 1);
    std::vector<uint8_t> saved;
    if (Write(host, masters, *doc, saved)) {
        CAudDocument* again = CAudDocument::Create();
        again->SetSampleRate(48000);
        const int result = Read(host, masters, *again, saved.data(), saved.size());
        std::vector<uint8_t> resaved;
        if (result == 2 || !Write(host, masters, *again, resaved) || resaved != saved)
            std::abort();
        CAudDocument::Destroy(again);
    }
    CAudDocument::Destroy(doc);
    return 0;
}
