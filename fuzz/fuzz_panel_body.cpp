// libFuzzer target: panel files and panel images on arbitrary bytes through the panel's readers.
// Whatever loads must write, read back with the pictures it had and write again to the same bytes
// (equal trees), and a refused input must leave the panel ready with its update bracket closed.
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "platform/sys/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckSettled(CPanel& panel)
{
    Check(panel.IsReady() && !panel.IsUpdating() && panel.ValidateTree() == 1);
}

std::vector<uint8_t> WriteFile(CPanel& panel)
{
    CMemFile file;
    Check(WritePanelFile(panel, file, 0));
    return file.Data();
}

// Each widget's pictures in tree order: none, the kind's built-in one, or the image's bytes.
void Pictures(CWidget* w, std::vector<std::vector<uint8_t>>& out)
{
    CWidgetCtl* c = w->GetCtl();
    for (bool fore : {true, false}) {
        const bool builtIn = fore ? c->IsForeBuiltIn() : c->IsBackBuiltIn();
        const bool has = fore ? c->HasForeBitmap() : c->HasBackBitmap();
        out.push_back(builtIn ? std::vector<uint8_t>{1} : has ? (fore ? c->GetForeBitmap() : c->GetBackBitmap()).GetDib()
                                                              : std::vector<uint8_t>{});
    }
    if (auto* cluster = dynamic_cast<CWCluster*>(w))
        for (int i = 0; i < cluster->GetChildCount(); ++i)
            Pictures(cluster->GetChild(i), out);
}

std::vector<std::vector<uint8_t>> Pictures(CPanel& panel)
{
    std::vector<std::vector<uint8_t>> out;
    Pictures(panel.GetRootCluster(), out);
    return out;
}

std::vector<uint8_t> WriteImage(CPanel& panel)
{
    CMemFile file;
    Check(panel.WriteSelectionImage(file));
    return file.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPanelHostDefaults host;
    const std::vector<uint8_t> bytes(data, data + size);
    {
        CPanel panel(&host, nullptr);
        CMemFile file(bytes);
        const bool loaded = ReadPanelFile(panel, file, kPanelReadLayout, nullptr);
        CheckSettled(panel);
        if (loaded) {
            const std::vector<uint8_t> once = WriteFile(panel);
            CPanel again(&host, nullptr);
            CMemFile back(once);
            Check(ReadPanelFile(again, back, kPanelReadLayout, nullptr));
            Check(WriteFile(again) == once);
            // What was read is what a save keeps, pictures included.
            Check(Pictures(again) == Pictures(panel));
        }
    }
    {
        CPanel panel(&host, nullptr);
        CMemFile file(bytes);
        const bool loaded = panel.ReadImage(file);
        CheckSettled(panel);
        if (loaded) {
            const std::vector<uint8_t> once = WriteImage(panel);
            CPanel again(&host, nullptr);
            CMemFile back(once);
            Check(again.ReadImage(back));
            Check(WriteImage(again) == once);
        }
    }
    return 0;
}
