/*
 * Writes and reads window layouts as a stream: a signature, then chunks of a 20-byte header (GUID
 * and body length) and a body, closed by an end chunk. The same stream is kept in a named item of
 * the song or in a file of its own. Saving lets each view that has a layout factory write its
 * state. Loading offers a chunk's GUID to the factories, and the first that accepts it may create
 * the view. The read mode and name are plain globals that views can query meanwhile, so two
 * layouts must not be read on different threads at once.
 */
#include "document/WindowLayout.h"

#include "document/LayoutHost.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayoutOptions.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqBag.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Stored layouts are recognized by these values, so changing one breaks the reading of layouts
// already saved.
const GUID kLayoutSignature = {0x94779820, 0xF9BB, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};
const GUID kLayoutCurrentTrackChunk = {0x84637821, 0x1AF7, 0x11D0, {0x9D, 0x8D, 0x00, 0xAA, 0x00, 0xA3, 0x51, 0xBE}};
const GUID kLayoutEndChunk = {0x1464678F, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

namespace {

constexpr uint32_t kHeaderSize = 20;
// Track numbers a song can hold; a stored current track outside them is ignored.
constexpr int kTrackCount = 256;


void WriteGuid(CFile& file, const GUID& guid)
{
    uint8_t bytes[16];
    GuidToBytes(guid, bytes);
    file.Write(bytes, 16);
}

void WriteU32(CFile& file, uint32_t v)
{
    // Low byte first, whatever the machine's own order: 300 is written as 2C 01 00 00, and U32
    // puts it together again.
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    file.Write(b, 4);
}

void WriteHeader(CFile& file, const GUID& guid, uint32_t length)
{
    WriteGuid(file, guid);
    WriteU32(file, length);
}

bool ReadExactly(CFile& file, void* buffer, uint32_t count)
{
    // An empty body has no buffer to read into.
    return count == 0 || file.Read(buffer, count) == count;
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool SeekTo(CFile& file, int64_t position)
{
    return file.Seek(position, CFile::begin) == position;
}

bool WriteLayoutBody(CTunemillDoc* doc, CFile& file)
{
    WriteGuid(file, kLayoutSignature);
    WriteHeader(file, kLayoutCurrentTrackChunk, 4);
    WriteU32(file, uint32_t(doc ? doc->GetCurrentTrack() : 0));
    for (ILayoutView* view : ILayoutHost::Get().GetDocumentViews(doc)) {
        ILayoutViewFactory* factory = view->GetLayoutFactory();
        if (!factory)
            continue;
        // The length is known only after the view has written, so a zero header holds the place.
        // The first view's header starts at 40 (16 + 20 + 4) and its body at 60. If the body ends
        // at 160, the header is rewritten at 40 with length 100 and writing goes on at 160. If the
        // view writes nothing, the position stays at 40 for the next header.
        const int64_t p0 = file.GetPosition();
        WriteHeader(file, GUID{}, 0);
        const int64_t p1 = file.GetPosition();
        if (!view->SaveState(file)) {
            SeekTo(file, p0);
            return false;
        }
        const int64_t p2 = file.GetPosition();
        if (!SeekTo(file, p0))
            return false;
        if (p2 > p1) {
            // The header's length field has 32 bits; a longer body would be stored with a wrong
            // length.
            if (p2 - p1 > int64_t(UINT32_MAX))
                return false;
            GUID guid{};
            factory->GetGuid(guid);
            WriteHeader(file, guid, uint32_t(p2 - p1));
            if (!SeekTo(file, p2))
                return false;
        }
    }
    // A view that wrote nothing left its zero header to be overwritten, here by the end chunk at
    // the latest.
    WriteHeader(file, kLayoutEndChunk, 0);
    return true;
}

} // namespace

bool WriteLayout(CTunemillDoc* doc, CFile& file)
{
    try {
        // File exceptions from the views' SaveState also end here as false. The target may then
        // hold part of a layout, which the callers discard.
        return WriteLayoutBody(doc, file);
    } catch (const CFileException&) {
        return false;
    }
}

namespace {

int g_layoutReadMode = kLayoutReadSong;
std::string g_layoutReadName;

// The mode and name for the views while one layout is read.
class CLayoutReadMode {
public:
    // The name comes by value, so LoadLayout can pass the current global name: it is copied before
    // the initializer moves the global away.
    CLayoutReadMode(int mode, std::string name) : m_before(g_layoutReadMode), m_nameBefore(std::move(g_layoutReadName))
    {
        g_layoutReadMode = mode;
        g_layoutReadName = std::move(name);
    }
    ~CLayoutReadMode()
    {
        // Readers nest, as LoadLayoutFile sets a mode and LoadLayout sets another inside it, so
        // each puts back what it found, on early returns and exceptions too.
        g_layoutReadMode = m_before;
        g_layoutReadName = std::move(m_nameBefore);
    }
    CLayoutReadMode(const CLayoutReadMode&) = delete;
    CLayoutReadMode& operator=(const CLayoutReadMode&) = delete;

private:
    int m_before;
    std::string m_nameBefore;
};

// The file's name without its folder and extension.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.b.ext" gives "a.b". A name whose only dot comes first, like
    // ".ext", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int GetLayoutReadMode()
{
    return g_layoutReadMode;
}

std::string GetLayoutReadName()
{
    return g_layoutReadName;
}

// False can come after part of the layout was applied: a current track already set and views made
// from earlier chunks remain. A chunk that no factory accepts is not an error and is skipped by
// its length.
bool LoadLayout(CTunemillDoc* doc, CFile& file, bool fromFile)
{
    // A panel file's reader sets its own mode first.
    const CLayoutReadMode readMode(fromFile && g_layoutReadMode == kLayoutReadPanelFile ? kLayoutReadPanelFile
                                   : fromFile                                         ? kLayoutReadFile
                                                                                      : kLayoutReadSong,
                                   fromFile ? g_layoutReadName : std::string());
    try {
        uint8_t signature[16];
        if (!ReadExactly(file, signature, 16) || GuidFromBytes(signature) != kLayoutSignature)
            return false;
        const int64_t length = file.GetLength();
        for (;;) {
            uint8_t header[kHeaderSize];
            if (!ReadExactly(file, header, kHeaderSize))
                return false;
            const GUID guid = GuidFromBytes(header);
            const uint32_t size = U32(header + 16);
            const int64_t bodyStart = file.GetPosition();
            // Outside input: a body longer than the bytes left is never read, allocated or sought.
            if (int64_t(size) > length - bodyStart)
                return false;
            const int64_t bodyEnd = bodyStart + size;
            if (guid == kLayoutEndChunk)
                return true;
            if (guid == kLayoutCurrentTrackChunk) {
                uint8_t number[4];
                if (size != 4 || !ReadExactly(file, number, 4))
                    return false;
                // A stored value with its top bit set turns negative here and fails the range
                // check. The current track is taken only from a song's own layout, not from a
                // layout file.
                const int track = int32_t(U32(number));
                if (!fromFile && doc && track >= 0 && track < kTrackCount)
                    doc->SetCurrentTrack(track);
                continue;
            }
            ILayoutViewFactory* owner = nullptr;
            // The first factory that accepts the GUID and size wins, so the order of the factories
            // decides when two would accept the same chunk.
            for (ILayoutViewFactory* factory : ILayoutHost::Get().GetFactories())
                if (factory && factory->IsGuid(guid, size)) {
                    owner = factory;
                    break;
                }
            // 2 for a layout file; for a song's layout, 0 when the option to load from song files
            // is on and 1 when it is off. The factory decides from this whether a view is made.
            const int mode = fromFile ? 2 : CWindowLayoutOptions::LoadFromSqpFiles() ? 0 : 1;
            if (owner && owner->ShouldCreate(mode)) {
                ILayoutView* view = owner->CreateLayoutView(doc);
                if (!view)
                    return false;
                // The view reads its body and nothing beyond it.
                std::vector<uint8_t> body(size);
                if (!ReadExactly(file, body.data(), size)) {
                    // The view already exists at this point, so its frame is taken down before
                    // giving up.
                    view->DestroyFrame();
                    return false;
                }
                // The view gets a file of its own holding just this body, so however much it
                // reads, the position in the real file is not moved.
                CMemFile state(std::move(body));
                if (!view->LoadState(state, guid, size, fromFile)) {
                    view->DestroyFrame();
                    return false;
                }
                view->ShowFrameState(0);
            }
            // This also steps over the body of a chunk for which no view was made.
            if (!SeekTo(file, bodyEnd))
                return false;
        }
    } catch (const CFileException&) {
        return false;
    }
}

bool StoreLayoutInSong(CTunemillDoc* doc)
{
    if (!doc || !doc->GetSong())
        return false;
    CSeqBagList& bags = doc->GetSong()->GetBags();
    CMemFile file;
    if (!WriteLayout(doc, file)) {
        // The item from an earlier save is removed, so the song does not keep a layout that no
        // longer matches its windows.
        bags.Remove(kWindowInstanceData, true);
        return false;
    }
    const std::vector<uint8_t>& data = file.Data();
    // The item keeps its place among the song's named items, or a song opened and saved again
    // would write them in another order.
    CSeqBag* bag = nullptr;
    if (bags.Find(kWindowInstanceData, &bag) && bag) {
        if (bag->SetData(data.data(), int(data.size())))
            return true;
        bags.Remove(kWindowInstanceData, true);
        return false;
    }
    bag = CSeqBag::Create();
    if (!bag)
        return false;
    bag->SetName(kWindowInstanceData);
    // Until Add succeeds the item belongs to this function and has to be destroyed here.
    if (!bag->SetData(data.data(), int(data.size())) || !bags.Add(bag)) {
        CSeqBag::Destroy(bag);
        return false;
    }
    return true;
}

bool RestoreLayoutFromSong(CTunemillDoc* doc)
{
    if (!doc || !doc->GetSong())
        return false;
    CSeqBag* bag = nullptr;
    if (!doc->GetSong()->GetBags().Find(kWindowInstanceData, &bag) || !bag)
        return false;
    if (bag->GetLength() <= 0 || !bag->GetData())
        return false;
    // The bytes are copied out of the item, so the reading does not depend on the item staying
    // unchanged while views are created.
    CMemFile file(std::vector<uint8_t>(bag->GetData(), bag->GetData() + bag->GetLength()));
    return LoadLayout(doc, file, false);
}

bool SaveLayoutFile(CTunemillDoc* doc, const std::string& path)
{
    CSafeSaveFile file;
    if (!file.Open(path))
        return false;
    // A layout that was only partly written is given up with Abort. Success is Commit's answer, so
    // a failure in that last step is reported too.
    if (!WriteLayout(doc, file)) {
        file.Abort();
        return false;
    }
    return file.Commit();
}

bool LoadLayoutFile(CTunemillDoc* doc, const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    // Has to be set before LoadLayout, which keeps the panel mode only if it is already in force
    // and takes the name from here.
    const CLayoutReadMode readMode(EndsWith(path, kLayoutPanelExtension) ? kLayoutReadPanelFile : kLayoutReadFile,
                                   BaseName(path));
    return LoadLayout(doc, file, true);
}

// Trims the caller's string in place, even when the answer is false: "  Mix \n" becomes "Mix" and
// passes, while a name of blanks becomes empty and fails. A dot is refused anywhere, so "Mix.1"
// fails.
bool IsValidLayoutName(std::string& name)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    size_t first = 0;
    while (first < name.size() && blank(name[first]))
        ++first;
    name.erase(0, first);
    return !name.empty() && name.find_first_of("*?[]\\:/+=|\".,;<>") == std::string::npos;
}

bool IsSafeFileName(const std::string& name)
{
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..", while a single dot
    // passes. Unlike IsValidLayoutName, this does not trim.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}
