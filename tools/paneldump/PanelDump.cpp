// paneldump: reads a panel file through the panel's reader and prints the panel as JSON: its
// tracks, whether it has a password (never the password), and every widget with its type,
// rectangle, ranges, values, flags, texts, actions, ring partners and picture sizes. With
// --save OUT it writes the panel back through the writer (see docs/paneldump.md).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: paneldump [--save OUT] PANELFILE\n"
                         "  Prints the panel of PANELFILE as JSON; --save writes it back to OUT.\n");
    return 2;
}

std::string Quote(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Panel texts are single bytes: each shows as its own code point.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Picture(const CSharedBitmap& bitmap, bool has)
{
    if (!has)
        return "null";
    return "{\"width\": " + std::to_string(bitmap.GetWidth()) + ", \"height\": " + std::to_string(bitmap.GetHeight()) + "}";
}

void Dump(CWidget* w, int indent)
{
    const std::string pad(size_t(indent), ' ');
    CWidgetCtl* c = w->GetCtl();
    const SPanelRect r = c->GetRect();
    int32_t dmin, dmax, initial, spring;
    c->GetRange(&dmin, &dmax, &initial, &spring);
    std::printf("{\"number\": %d, \"type\": %d, \"rect\": [%d, %d, %d, %d],\n", CWidget::GetRecordId(w), c->GetType(),
                r.left, r.top, r.right, r.bottom);
    std::printf("%s \"display\": [%d, %d], \"range\": [%d, %d], \"initial\": %d, \"value\": %d, \"rest\": %d, "
                "\"springLoaded\": %d,\n",
                pad.c_str(), dmin, dmax, w->GetMin(), w->GetMax(), initial, w->GetValue(), w->GetRestValue(), spring);
    std::printf("%s \"visible\": %s, \"showLabel\": %s, \"showValue\": %s, \"border\": %s, \"active\": %s, "
                "\"square\": %s,\n",
                pad.c_str(), c->GetVisible() ? "true" : "false", c->ShowsLabel() ? "true" : "false",
                c->ShowsValue() ? "true" : "false", c->HasBorder() ? "true" : "false", c->IsActive() ? "true" : "false",
                c->KeepsSquare() ? "true" : "false");
    std::printf("%s \"colours\": [%u, %u, %u, %u],\n", pad.c_str(), c->GetForeColor(), c->GetBackColor(),
                c->GetLabelColor(), c->GetValueColor());
    std::printf("%s \"label\": %s, \"valueText\": %s, \"address\": %s, \"portAddressed\": %s,\n", pad.c_str(),
                Quote(c->GetText()).c_str(), Quote(w->GetValueText()).c_str(),
                Quote(w->IsPortAddressed() ? w->GetPortText() : w->GetTrackText()).c_str(),
                w->IsPortAddressed() ? "true" : "false");
    std::printf("%s \"actions\": [", pad.c_str());
    int i = 0;
    for (CAction* a : {&w->GetFirstAction(), &w->GetSecondAction()})
        std::printf("%s{\"kind\": %d, \"verb\": %u, \"param\": %d, \"channel\": %s, \"first\": %s, \"second\": %s}",
                    i++ ? ", " : "", a->GetActionKind(), a->GetVerb(), a->GetTrackParam(), Quote(a->GetChannelText()).c_str(),
                    Quote(a->GetFirstText()).c_str(), Quote(a->GetSecondText()).c_str());
    std::printf("],\n");
    std::printf("%s \"group\": %d, \"radio\": %d, \"fore\": %s, \"back\": %s", pad.c_str(),
                CWidget::GetRecordId(w->GetGroupNext()), CWidget::GetRecordId(w->GetRadioNext()),
                Picture(c->GetForeBitmap(), c->HasForeBitmap()).c_str(), Picture(c->GetBackBitmap(), c->HasBackBitmap()).c_str());
    if (auto* cluster = dynamic_cast<CWCluster*>(w)) {
        std::printf(",\n%s \"children\": [", pad.c_str());
        for (int k = 0; k < cluster->GetChildCount(); ++k) {
            std::printf("%s", k ? ",\n" : "\n");
            std::printf("%s  ", pad.c_str());
            Dump(cluster->GetChild(k), indent + 2);
        }
        std::printf("]");
    }
    std::printf("}");
}

} // namespace

int main(int argc, char** argv)
{
    const char* save = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
            save = argv[++i];
        else if (argv[i][0] == '-' || path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();
    CPanelHostDefaults host;
    CPanel panel(&host, nullptr);
    int current = 0;
    std::string error;
    if (!LoadPanelFile(panel, path, kPanelReadLayout, &current, &error)) {
        std::fprintf(stderr, "paneldump: %s: %s\n", path, error.c_str());
        return 1;
    }
    // Widgets are named by the numbers a save gives them: 1, 2, ... in write order.
    CWidget::BeginSaveNumbering();
    panel.GetRootCluster()->CollectIds();
    std::printf("{\"currentTrack\": %d, \"hasPassword\": %s, \"tracks\": [", current, panel.HasPassword() ? "true" : "false");
    for (int i = 0; i < panel.GetTrackCount(); ++i)
        std::printf("%s%d", i ? ", " : "", panel.GetTrackNumberAt(i));
    std::printf("],\n \"root\": ");
    Dump(panel.GetRootCluster(), 1);
    std::printf("}\n");
    CWidget::EndSaveNumbering();
    if (save && !SavePanelFile(panel, save, current, &error)) {
        std::fprintf(stderr, "paneldump: %s: %s\n", save, error.c_str());
        return 1;
    }
    return 0;
}
