// paneldump: reads a panel file, a window layout or a project's stored layout through the panel's
// reader and prints each panel as JSON: its tracks, whether it has a password (never the
// password), and every widget with its type, rectangle, ranges, values, flags, texts, actions,
// ring partners and picture sizes. With --save OUT it writes a single panel back through the
// writer (see docs/paneldump.md).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/SeqBagList.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns 2 so a caller can end with `return Usage()`. Exit status 2 means a bad command line
// here, while 1 means that reading or writing failed.
int Usage()
{
    std::fprintf(stderr, "usage: paneldump [--save OUT] FILE\n"
                         "  Prints the panels of FILE (a panel file, a window layout or a project) as JSON;\n"
                         "  --save writes the one panel back to OUT as a panel file.\n");
    return 2;
}

std::string Quote(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        // The cast matters where char is signed: byte 0xE9 would be negative there, and %04x would
        // print it as ffffffe9 instead of 00e9.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Panel texts are single bytes: each shows as its own code point.
            char buf[8];
            // A backslash, the letter u, four digits and the terminator take 7 of the 8 bytes; a
            // byte value never needs more than four digits.
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A picture's size; "built-in" for the kind's own picture, which no file holds.
std::string Picture(const CSharedBitmap& bitmap, bool has, bool builtIn)
{
    // The built-in test comes first, so `has` counts only for a picture that is not the kind's
    // own. Null in the output then means no picture at all.
    if (builtIn)
        return "\"built-in\"";
    if (!has)
        return "null";
    return "{\"width\": " + std::to_string(bitmap.GetWidth()) + ", \"height\": " + std::to_string(bitmap.GetHeight()) + "}";
}

// Prints one widget and, for a cluster, recurses into its children. The first line carries no
// indentation because the caller has already placed it, and no newline follows the closing brace,
// so the caller can add a comma. The record numbers are those DumpPanel sets up, so it must run
// between BeginSaveNumbering and EndSaveNumbering.
void Dump(CWidget* w, int indent)
{
    const std::string pad(size_t(indent), ' ');
    CWidgetCtl* c = w->GetCtl();
    const SPanelRect r = c->GetRect();
    int32_t dmin, dmax, initial, spring;
    // Two ranges are printed. "display" is the pair the control gives here, "range" is the
    // widget's own GetMin and GetMax, and the two may differ.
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
    // One "address" key serves both kinds of addressing: the port text when the widget is port
    // addressed, else the track text. "portAddressed" tells a reader which one it is. The strings
    // Quote returns live until the printf call ends, so their c_str pointers hold that long.
    std::printf("%s \"label\": %s, \"valueText\": %s, \"address\": %s, \"portAddressed\": %s,\n", pad.c_str(),
                Quote(c->GetText()).c_str(), Quote(w->GetValueText()).c_str(),
                Quote(w->IsPortAddressed() ? w->GetPortText() : w->GetTrackText()).c_str(),
                w->IsPortAddressed() ? "true" : "false");
    std::printf("%s \"actions\": [", pad.c_str());
    int i = 0;
    // The list fixes the order, so the first array element is the first action and the second is
    // the second. An action is printed whatever its kind, which keeps the array at two elements.
    for (CAction* a : {&w->GetFirstAction(), &w->GetSecondAction()})
        std::printf("%s{\"kind\": %d, \"verb\": %u, \"param\": %d, \"channel\": %s, \"first\": %s, \"second\": %s}",
                    i++ ? ", " : "", a->GetActionKind(), a->GetVerb(), a->GetTrackParam(), Quote(a->GetChannelText()).c_str(),
                    Quote(a->GetFirstText()).c_str(), Quote(a->GetSecondText()).c_str());
    std::printf("],\n");
    // Ring partners are printed as record numbers and not followed. Following them would never
    // end, since a ring leads back to its start.
    std::printf("%s \"group\": %d, \"radio\": %d, \"fore\": %s, \"back\": %s", pad.c_str(),
                CWidget::GetRecordId(w->GetGroupNext()), CWidget::GetRecordId(w->GetRadioNext()),
                Picture(c->GetForeBitmap(), c->HasForeBitmap(), c->IsForeBuiltIn()).c_str(),
                Picture(c->GetBackBitmap(), c->HasBackBitmap(), c->IsBackBuiltIn()).c_str());
    // Only a cluster gets a "children" key. Two spaces are printed after the pad and the child
    // gets indent + 2, so its later lines agree with its first: the root at indent 1 puts its
    // children at 3.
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

bool EndsWith(const std::string& text, const char* tail)
{
    // The length is tested first because text.size() - n is unsigned and would wrap for a text
    // shorter than the tail. The comparison is case-sensitive.
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// One panel as an object.
void DumpPanel(CPanel& panel, int current, bool withCurrent)
{
    // Widgets are named by the numbers a save gives them: 1, 2, ... in write order.
    CWidget::BeginSaveNumbering();
    panel.GetRootCluster()->CollectIds();
    std::printf("{");
    // A panel file has its own current track, so it goes into the panel's object. A layout has one
    // for all its panels, which main prints once outside them.
    if (withCurrent)
        std::printf("\"currentTrack\": %d, ", current);
    std::printf("\"hasPassword\": %s, \"tracks\": [", panel.HasPassword() ? "true" : "false");
    for (int i = 0; i < panel.GetTrackCount(); ++i)
        std::printf("%s%d", i ? ", " : "", panel.GetTrackNumberAt(i));
    std::printf("],\n \"root\": ");
    Dump(panel.GetRootCluster(), 1);
    std::printf("}");
    // Closes the numbering begun above, so each panel of a layout starts its own and a later save
    // does not run inside this one.
    CWidget::EndSaveNumbering();
}

// The bytes of a layout: the file itself, or the project's "WindowInstanceData". The error names
// the file: a project the program cannot read gets the program's own message.
bool LayoutBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Only this extension, in this exact case, is read as a raw layout. Any other name that
    // reaches this function is loaded as a project.
    if (EndsWith(path, ".TunemillWindowLayout")) {
        CFile file;
        if (!file.Open(path, CFile::modeRead)) {
            error = path + ": cannot open the file";
            return false;
        }
        bytes.resize(size_t(file.GetLength()));
        // A short read is an error, so a layout cut off while being read never reaches the parser.
        // An empty file passes here with zero bytes and is left for the layout reader to judge.
        if (file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) {
            error = path + ": the file cannot be read";
            return false;
        }
        return true;
    }
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    std::string detail;
    // When no song could be created the status is set to out of memory, so the error text below
    // has a real cause to name.
    const int status = song ? LoadSongFromPath(song, path, &detail) : sfsOutOfMemory;
    CSeqBag* bag = nullptr;
    // A load that ended with a warning still counts as read. The tests run left to right, so the
    // bag is touched only after the song exists, has loaded and has the entry, and an empty bag
    // counts as no layout.
    const bool ok = song && (status == sfsSuccess || IsSongFileWarning(status)) &&
                    song->GetBags().Find("WindowInstanceData", &bag) && bag && bag->GetLength() > 0;
    // The bytes are copied out because the song is destroyed before the function returns.
    if (ok)
        bytes.assign(bag->GetData(), bag->GetData() + bag->GetLength());
    else
        error = song && (status == sfsSuccess || IsSongFileWarning(status)) ? path + ": the project stores no window layout"
                                                                           : SongReadErrorText(path, status, detail);
    CSeq::Destroy(song);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const char* save = nullptr;
    const char* path = nullptr;
    // A --save without a following value falls through to the '-' test and ends in the usage text,
    // as does a second file name. The word after --save is taken as it is, even when it starts
    // with a dash.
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
    // Declared before the panels, which keep its address, so it is destroyed after them.
    CPanelHostDefaults host;
    int current = 0;
    std::string error;
    if (EndsWith(path, kPanelFileExtension)) {
        CPanel panel(&host, nullptr);
        if (!LoadPanelFile(panel, path, kPanelReadLayout, &current, &error)) {
            std::fprintf(stderr, "paneldump: %s: %s\n", path, error.c_str());
            return 1;
        }
        // The JSON is printed before the save is tried, so a failed save still leaves the whole
        // dump on standard output and only the exit status tells.
        DumpPanel(panel, current, true);
        std::printf("\n");
        if (save && !SavePanelFile(panel, save, current, &error)) {
            std::fprintf(stderr, "paneldump: %s: %s\n", save, error.c_str());
            return 1;
        }
        return 0;
    }
    // A layout holds any number of panel views, each with its body.
    std::vector<uint8_t> bytes;
    if (!LayoutBytes(path, bytes, error)) {
        std::fprintf(stderr, "paneldump: %s\n", error.c_str());
        return 1;
    }
    // Holding the panels by pointer keeps each at one address while the vector grows.
    std::vector<std::unique_ptr<CPanel>> panels;
    // The bytes move into the file object, so `bytes` must not be used after this.
    CMemFile file(std::move(bytes));
    // The reader calls back once for each panel body. The callback adds a panel, lets it read its
    // `length` bytes and returns false to report a malformed one. Nothing is printed until all
    // bodies are read, so a bad layout gives no partial JSON.
    const bool read = ReadLayoutPanelBodies(
        file,
        [&](CFile& f, int64_t length) {
            panels.push_back(std::make_unique<CPanel>(&host, nullptr));
            if (panels.back()->ReadBody(f, length, kPanelReadLayout))
                return true;
            error = "a panel body is malformed";
            return false;
        },
        &current, &error);
    if (!read) {
        std::fprintf(stderr, "paneldump: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("{\"currentTrack\": %d, \"panels\": [", current);
    for (size_t i = 0; i < panels.size(); ++i) {
        std::printf("%s", i ? ",\n" : "\n");
        DumpPanel(*panels[i], current, false);
    }
    std::printf("]}\n");
    if (save) {
        // Checked after the dump, so a layout with two panels still prints both and then exits
        // with 1. A layout with none fails here too.
        if (panels.size() != 1) {
            std::fprintf(stderr, "paneldump: %s: --save needs exactly one panel, the layout holds %zu\n", path,
                         panels.size());
            return 1;
        }
        if (!SavePanelFile(*panels[0], save, current, &error)) {
            std::fprintf(stderr, "paneldump: %s: %s\n", save, error.c_str());
            return 1;
        }
    }
    return 0;
}
