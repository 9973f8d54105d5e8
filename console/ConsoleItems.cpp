/*
 * Turns the console's records into byte lists and back, and keeps those lists in the song as named
 * items. Each writer appends words to a CItemWriter and hands over its buffer; each reader walks
 * the bytes with a CItemReader, which refuses to pass the end. No field names or types are stored,
 * so a writer and its reader must agree on the order and number of words. PutConsoleItem and
 * GetConsoleItem deal only with bytes and know nothing of their layout.
 */
#include "console/ConsoleItems.h"

#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/SeqBagList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

// These names are the keys the items are found by, so changing one leaves items stored under the
// old name unfound.
const char kConsoleVersionItem[] = "Console View Version";
const char kConsoleStripsItem[] = "Console View Strips";
const char kConsoleGroupsItem[] = "Console View Groups";
const char kConsoleRemoteItem[] = "Console View Remote Control";
const char kConsoleConfigsItem[] = "Console View Control Configs";

namespace {

// A GUID in its memory order: the first three fields little-endian, then the eight bytes.
constexpr SConsoleGuid MakeConsoleGuid(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d)
{
    // The first field 0xB9B97F00 becomes the bytes 00 7F B9 B9, whatever the byte order of the
    // machine.
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
            static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
            static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]};
}

class CItemWriter {
public:
    // Shifting an unsigned copy, lowest byte first, keeps the stored order independent of the
    // machine.
    void Word(int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            m_out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    void Float(float f)
    {
        int32_t v;
        std::memcpy(&v, &f, 4);
        Word(v);
    }
    void Guid(const SConsoleGuid& g) { m_out.insert(m_out.end(), g.begin(), g.end()); }
    std::vector<uint8_t>& Bytes() { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

// Reads words while they lie inside the item; a read past its end fails and leaves v alone.
class CItemReader {
public:
    // Null data counts as an empty item, so the first read fails instead of following the pointer.
    CItemReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    size_t Left() const { return m_size - m_at; }
    bool Word(int32_t* v)
    {
        if (Left() < 4)
            return false;
        const uint8_t* p = m_data + m_at;
        *v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                  static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        m_at += 4;
        return true;
    }
    bool Float(float* f)
    {
        int32_t v;
        if (!Word(&v))
            return false;
        std::memcpy(f, &v, 4);
        return true;
    }
    bool Skip(size_t n)
    {
        // Comparing with what is left, not adding to m_at, avoids overflow and keeps m_at within
        // m_size, on which Left relies.
        if (Left() < n)
            return false;
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Sizes in bytes, to be kept in step with the words written: a member is 5 words, a remote record
// 30, a config 4. The remote header is the count and a 16-byte GUID.
constexpr size_t kGroupHeaderSize = 28, kMemberSize = 20, kRemoteHeaderSize = 20, kRemoteSize = 120, kConfigSize = 16;

void WriteGroup(CItemWriter& w, const SGroupRecord& g)
{
    w.Guid(kConsoleGroupGuid);
    w.Word(g.index);
    w.Word(g.kind);
    w.Word(static_cast<int32_t>(g.members.size()));
    for (const SGroupMember& m : g.members) {
        w.Word(m.controlId);
        w.Word(m.identity);
        w.Word(m.kind);
        w.Float(m.start);
        w.Float(m.end);
    }
}

bool ReadGroup(CItemReader& r, SGroupRecord* g)
{
    int32_t count;
    if (!r.Skip(16) || !r.Word(&g->index) || !r.Word(&g->kind) || !r.Word(&count))
        return false;
    // The count is checked before the resize, so a false one cannot cause a huge allocation.
    // Dividing avoids an overflowing product: 50 bytes left hold two members of 20, so a count of
    // 3 is refused.
    if (g->kind < 0 || g->kind > 3 || count < 0 || static_cast<size_t>(count) > r.Left() / kMemberSize)
        return false;
    g->members.resize(static_cast<size_t>(count));
    for (SGroupMember& m : g->members)
        if (!r.Word(&m.controlId) || !r.Word(&m.identity) || !r.Word(&m.kind) || !r.Float(&m.start) || !r.Float(&m.end))
            return false;
    return true;
}

} // namespace

const SConsoleGuid kConsoleVersionCurrent =
    MakeConsoleGuid(0xB9B97F00, 0x20A5, 0x11D2, {0x8C, 0xE5, 0x00, 0xC0, 0x4F, 0xF6, 0x54, 0x9D});
const SConsoleGuid kConsoleVersionOlder =
    MakeConsoleGuid(0x332DC840, 0xD840, 0x11D1, {0x91, 0x34, 0x00, 0x60, 0x08, 0x17, 0xCD, 0xCA});
const SConsoleGuid kConsoleGroupGuid =
    MakeConsoleGuid(0x6D996541, 0x98BF, 0x11D1, {0x91, 0x34, 0x00, 0x60, 0x08, 0x17, 0xCD, 0xCA});
const SConsoleGuid kConsoleRemoteGuid =
    MakeConsoleGuid(0x2E4537A0, 0xBF1D, 0x11D1, {0x91, 0x34, 0x00, 0x60, 0x08, 0x17, 0xCD, 0xCA});

std::vector<uint8_t> WriteConsoleVersion()
{
    return std::vector<uint8_t>(kConsoleVersionCurrent.begin(), kConsoleVersionCurrent.end());
}

bool IsCurrentConsoleVersion(const uint8_t* data, size_t size)
{
    return data && size >= 16 && std::memcmp(data, kConsoleVersionCurrent.data(), 16) == 0;
}

std::vector<uint8_t> WriteStripRecords(const std::vector<SStripRecord>& records)
{
    CItemWriter w;
    for (const SStripRecord& r : records)
        for (int32_t v : {r.identity, r.kind, r.hiddenByKind, r.visible, r.meterRange, r.meterStep})
            w.Word(v);
    // Bytes returns a reference, so without the move the whole buffer would be copied.
    return std::move(w.Bytes());
}

std::vector<SStripRecord> ReadStripRecords(const uint8_t* data, size_t size, bool current)
{
    // The item has no count; its length decides. 50 bytes give two current records or three older
    // ones, and the 2 left over are ignored. A wrong flag would misplace every record after the
    // first.
    const size_t recordSize = current ? 24 : 16;
    std::vector<SStripRecord> out;
    CItemReader r(data, size);
    while (r.Left() >= recordSize) {
        SStripRecord s;
        r.Word(&s.identity);
        r.Word(&s.kind);
        r.Word(&s.hiddenByKind);
        r.Word(&s.visible);
        if (current) {
            r.Word(&s.meterRange);
            r.Word(&s.meterStep);
        }
        out.push_back(s);
    }
    return out;
}

std::vector<uint8_t> WriteConsoleGroups(const SConsoleGroups& groups)
{
    CItemWriter w;
    w.Word(static_cast<int32_t>(groups.control.size()));
    w.Word(static_cast<int32_t>(groups.button.size()));
    for (const SGroupRecord& g : groups.control)
        WriteGroup(w, g);
    for (const SGroupRecord& g : groups.button)
        WriteGroup(w, g);
    return std::move(w.Bytes());
}

bool ReadConsoleGroups(const uint8_t* data, size_t size, SConsoleGroups* groups)
{
    CItemReader r(data, size);
    int32_t controls, buttons;
    if (!r.Word(&controls) || !r.Word(&buttons) || controls < 0 || buttons < 0 || controls > kConsoleGroupCount ||
        buttons > kConsoleGroupCount)
        return false;
    // Filled aside and moved out only when every group has been read, so a failure halfway leaves
    // the caller's groups as they were.
    SConsoleGroups read;
    read.control.resize(static_cast<size_t>(controls));
    read.button.resize(static_cast<size_t>(buttons));
    for (auto* list : {&read.control, &read.button})
        for (SGroupRecord& g : *list)
            if (!ReadGroup(r, &g))
                return false;
    *groups = std::move(read);
    return true;
}

std::vector<uint8_t> WriteRemoteRecords(const std::vector<SRemoteRecord>& records)
{
    CItemWriter w;
    w.Word(static_cast<int32_t>(records.size()));
    w.Guid(kConsoleRemoteGuid);
    for (const SRemoteRecord& rec : records)
        for (size_t i = 0; i < rec.words.size(); ++i) {
            // The same seven places are listed in ReadRemoteRecords; both lists must change
            // together.
            const bool header = i == 1 || i == 4 || i == 7 || i == 11 || i == 15 || i == 19 || i == 23;
            w.Word(header ? 0 : rec.words[i]);
        }
    return std::move(w.Bytes());
}

std::vector<SRemoteRecord> ReadRemoteRecords(const uint8_t* data, size_t size)
{
    std::vector<SRemoteRecord> out;
    CItemReader r(data, size);
    int32_t count;
    // A count of zero or less ends here, since a negative one would turn into a huge size_t below.
    if (!r.Word(&count) || !r.Skip(kRemoteHeaderSize - 4) || count <= 0)
        return out;
    // With a count of 5 in an item of 380 bytes, 360 remain after the header, so 3 records are
    // read.
    const size_t n = std::min(static_cast<size_t>(count), r.Left() / kRemoteSize);
    out.resize(n);
    for (SRemoteRecord& rec : out)
        for (int32_t& word : rec.words)
            r.Word(&word);
    // Clearing these places lets a record compare equal to one written and read back, whatever the
    // item held there.
    for (SRemoteRecord& rec : out)
        for (size_t i : {1, 4, 7, 11, 15, 19, 23})
            rec.words[i] = 0;
    return out;
}

std::vector<uint8_t> WriteControlConfigs(const std::vector<SControlConfig>& configs)
{
    CItemWriter w;
    w.Word(static_cast<int32_t>(configs.size()));
    for (const SControlConfig& c : configs) {
        // Kind comes before identity here, the reverse of a group member's order.
        w.Word(c.controlId);
        w.Word(c.kind);
        w.Word(c.identity);
        w.Float(c.snapTo);
    }
    return std::move(w.Bytes());
}

std::vector<SControlConfig> ReadControlConfigs(const uint8_t* data, size_t size)
{
    std::vector<SControlConfig> out;
    CItemReader r(data, size);
    int32_t count;
    if (!r.Word(&count) || count <= 0)
        return out;
    out.resize(std::min(static_cast<size_t>(count), r.Left() / kConfigSize));
    for (SControlConfig& c : out) {
        r.Word(&c.controlId);
        r.Word(&c.kind);
        r.Word(&c.identity);
        r.Float(&c.snapTo);
    }
    return out;
}

bool PutConsoleItem(CSeq* song, const char* name, const std::vector<uint8_t>& data)
{
    // SetData takes its length as an int, so a larger size could not be passed on.
    if (!song || data.size() > static_cast<size_t>(INT_MAX))
        return false;
    CSeqBag* item = nullptr;
    if (!song->GetBags().Find(name, &item) || !item) {
        item = CSeqBag::Create();
        if (!item)
            return false;
        item->SetName(name);
        // Until Add succeeds the new item belongs to this function, which must destroy it on
        // failure.
        if (!song->GetBags().Add(item)) {
            CSeqBag::Destroy(item);
            return false;
        }
    }
    return item->SetData(data.data(), static_cast<int>(data.size()));
}

// Hands out the item's own pointer without copying, so the caller must not free it or use it once
// the item's data is replaced. An item without data still gives true, with size 0; on false,
// neither output is written.
bool GetConsoleItem(const CSeq* song, const char* name, const uint8_t** data, size_t* size)
{
    CSeqBag* item = nullptr;
    if (!song || !song->GetBags().Find(name, &item) || !item)
        return false;
    *data = item->GetData();
    *size = item->GetData() && item->GetLength() > 0 ? static_cast<size_t>(item->GetLength()) : 0;
    return true;
}
