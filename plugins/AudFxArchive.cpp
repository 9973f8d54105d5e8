/*
 * Turns a document's effect chains into bytes and back. Reading walks little-endian dwords and raw
 * spans in the caller's buffer: an entry gives a place, its settings and an effect count,
 * ReadEffects appends the effects to the chain at that place, and an end mark closes the list.
 * Writing walks the chains that have effects and lays down the same sequence, so a change to the
 * order of fields on one side needs the same change on the other. Install hands a single host
 * object to ISeqAudFxHost, through which the song files call both directions.
 */
#include "plugins/AudFxArchive.h"

#include "audio/AudDocument.h"
#include "audio/AudFxLoop.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInClassId.h"
#include "song/SeqAudFxHost.h"

#include <cstring>
#include <new>

namespace audfxarchive {

// Stands where an entry's loop, track or output number would, so none of these can have this
// value.
constexpr uint32_t kEndOfList = 0x7FFFFFFF;
constexpr int kOutputs = 32;
// kNotRestored is returned at once when the bytes cannot be followed, and is also set when reading
// goes on past an effect that could not be made.
enum { kRestored = 0, kNotRestored = 1, kReplaced = 2 };

// A cursor over bytes it does not own. m_at never passes m_size, so the unsigned difference m_size
// - m_at is what is left and cannot wrap; a failed read leaves the cursor where it was.
class CBytesIn {
public:
    CBytesIn(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    bool Dword(uint32_t& v)
    {
        if (m_size - m_at < 4)
            return false;
        // Lowest byte first, whatever the machine's own order: 34 12 00 00 gives 0x1234, and
        // PutDword turns that into the same four bytes.
        v = uint32_t(m_data[m_at]) | uint32_t(m_data[m_at + 1]) << 8 | uint32_t(m_data[m_at + 2]) << 16 | uint32_t(m_data[m_at + 3]) << 24;
        m_at += 4;
        return true;
    }
    // A span within what is left; false past the end.
    bool Span(size_t n, const uint8_t*& at)
    {
        // Compared with what is left, not as m_at + n, a sum that could wrap for a huge n.
        if (m_size - m_at < n)
            return false;
        // Points into the caller's buffer without a copy, so the span lives only as long as that
        // buffer.
        at = m_data + m_at;
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size, m_at = 0;
};

void PutDword(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

MfxGuid Retired(const char* name) { return ClassIdFromUri((std::string("urn:hearthdesk:retired-effect:") + name).c_str()); }

// The mono versions of effects whose stereo versions took their place in the loops.
const CAudFxArchive::SRetired kRetired[CAudFxArchive::RetiredCount] = {
    {Retired("amp-mono"), ClassIdFromUri("http://plugin.org.uk/swh-plugins/amp"), true},
    {Retired("plate-mono"), ClassIdFromUri("http://plugin.org.uk/swh-plugins/plate"), true},
    {Retired("gverb-mono"), ClassIdFromUri("http://plugin.org.uk/swh-plugins/gverb"), true},
    {Retired("flanger-mono"), ClassIdFromUri("http://plugin.org.uk/swh-plugins/djFlanger"), true},
    {Retired("delay-mono"), ClassIdFromUri("http://plugin.org.uk/swh-plugins/delayorama"), true},
    {Retired("chorus-mono"), MfxGuid{}, false},
};

// n effect records into the chain (none: read and passed over). False ends the reading (with 1):
// a short record, or a state the effect would not load.
bool ReadEffects(CBytesIn& in, CAudFxChain* chain, uint32_t n, bool retiredTable, int& result)
{
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* record = nullptr;
        const uint8_t* state = nullptr;
        uint32_t size = 0;
        // Read left to right: record, size, then as many state bytes as size says. With the
        // 152-byte record a 40-byte state makes 152 + 4 + 40 = 196 bytes. All of it is consumed
        // before the decisions below, so a skipped effect still leaves the cursor at the next
        // record.
        if (!in.Span(sizeof(FxInfo), record) || !in.Dword(size) || !in.Span(size, state))
            return false;
        FxInfo info;
        // Copied out because the span has no promised alignment for an FxInfo.
        std::memcpy(&info, record, sizeof info);
        // The name comes from the file and may lack its terminator.
        info.name[sizeof info.name - 1] = 0;
        bool replaced = false, dropped = false;
        // A match changes only the local info; the bytes at record keep the retired id.
        for (int k = 0; retiredTable && k < CAudFxArchive::RetiredCount; ++k)
            if (kRetired[k].retired == info.clsid) {
                result = kReplaced;
                replaced = kRetired[k].replaced;
                dropped = !replaced;  // with its state
                info.clsid = kRetired[k].replacement;
                break;
            }
        if (!chain || dropped)
            continue;
        // Taken afresh each round, since dropped and refused effects add nothing: when the second
        // of three records is dropped, the third goes in at 1.
        const int at = chain->GetCount();
        const SLv2PlugInInfo* plugin = CLv2World::Get().Find(info.clsid);
        if (!plugin || !plugin->Usable()) {
            // Kept as it was read, for the next save; the load warns that effects were cleared.
            std::memcpy(&info, record, sizeof info);
            // The raw record goes in, so a retired class whose replacement is missing too is saved
            // again under its retired id.
            if (!chain->InsertUnavailable(at, info, std::vector<uint8_t>(state, state + size)))
                return false;
            result = kNotRestored;
            continue;
        }
        if (!chain->Insert(at, info)) {
            result = kNotRestored;  // refused (a full chain): its state is passed over
            continue;
        }
        // A replacement keeps its default values: the state beside it was written by the retired
        // class.
        if (!replaced && !chain->LoadState(at, state, size))
            return false;
    }
    return true;
}

// Writes the count, then record, state size and state for each effect. A failure leaves out half
// written and clears ok, which stops the caller's loops and becomes its answer, so out is of use
// only when that answer is true.
void WriteEffects(const CAudFxChain& chain, std::vector<uint8_t>& out, bool& ok)
{
    PutDword(out, static_cast<uint32_t>(chain.GetCount()));
    for (int i = 0; i < chain.GetCount(); ++i) {
        FxInfo info{};
        std::vector<uint8_t> state;
        if (!chain.GetInfo(i, info) || !chain.SaveState(i, state) || state.empty()) {
            ok = false;
            return;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        out.insert(out.end(), bytes, bytes + sizeof info);
        PutDword(out, static_cast<uint32_t>(state.size()));
        out.insert(out.end(), state.begin(), state.end());
    }
}

bool HasEffects(const CAudFxChain* chain) { return chain && chain->GetCount() > 0; }

// Keeps no state of its own: the document and the buffer come with each call, so one object serves
// any document.
class CHost final : public ISeqAudFxHost {
public:
    // Reads two lists back to back, the loops and then the track inserts. What was restored before
    // a failure stays in the document.
    int ReadLoopsAndInserts(CAudDocument& doc, const uint8_t* data, size_t size) override
    {
        CBytesIn in(data, size);
        int result = kRestored;
        for (;;) {
            uint32_t index = 0, first = 0, second = 0, n = 0;
            if (!in.Dword(index))
                return kNotRestored;
            if (index == kEndOfList)
                break;
            // The bus's flags and output are written here too; a loop past the engine's count is
            // read and let go.
            if (!in.Dword(first) || !in.Dword(second) || !in.Dword(n))
                return kNotRestored;
            // Compared unsigned, so an index above the int range fails here as well. With 4 loops,
            // index 6 gets a null chain, and ReadEffects still moves the cursor over its records.
            const bool kept = index < static_cast<uint32_t>(doc.GetFxLoopCount());
            // The output its return plays on, as written (what no device has is kept as well), or
            // every save would send the bus back to the first output.
            if (CAudFxLoop* loop = kept ? doc.GetFxLoop(static_cast<int>(index)) : nullptr;
                loop && (first & CAudFxLoop::HasReturn) && second < static_cast<uint32_t>(kOutputs))
                loop->SetOutputChannel(static_cast<int>(second));
            CAudFxChain* chain = kept ? CAudFxChains::GetLoopChain(doc, static_cast<int>(index)) : nullptr;
            if (!ReadEffects(in, chain, n, true, result))
                return kNotRestored;
        }
        for (;;) {
            uint32_t track = 0, setting = 0, n = 0;
            if (!in.Dword(track))
                return kNotRestored;
            if (track == kEndOfList)
                break;
            if (!in.Dword(setting) || !in.Dword(n))
                return kNotRestored;
            // FindTrackChain makes nothing, so asking does not add an empty chain. A track counts
            // as seen once its chain holds an effect.
            if (HasEffects(CAudFxChains::FindTrackChain(doc, static_cast<int32_t>(track))))
                return kNotRestored;  // a second insert of the track
            if (!ReadEffects(in, CAudFxChains::GetTrackChain(doc, static_cast<int32_t>(track)), n, false, result))
                return kNotRestored;
        }
        return result;
    }
    int ReadMasters(CAudDocument& doc, const uint8_t* data, size_t size) override
    {
        CBytesIn in(data, size);
        int result = kRestored;
        for (;;) {
            uint32_t slot = 0, setting = 0, n = 0;
            if (!in.Dword(slot))
                return kNotRestored;
            if (slot == kEndOfList)
                return result;
            if (!in.Dword(setting) || !in.Dword(n))
                return kNotRestored;
            // The chain is null for a slot past the last output; its effects are then read only to
            // reach the next entry.
            if (!ReadEffects(in, CAudFxChains::GetMasterChain(doc, static_cast<int>(slot)), n, false, result))
                return kNotRestored;
        }
    }
    bool WriteLoopsAndInserts(const CAudDocument& doc, std::vector<uint8_t>& out) override
    {
        bool ok = true;
        for (int b = 0; b < doc.GetFxLoopCount() && ok; ++b) {
            const CAudFxChain* chain = CAudFxChains::FindLoopChain(doc, b);
            if (!HasEffects(chain))
                continue;  // an empty bus writes nothing, as a song without effects always did
            const CAudFxLoop* loop = doc.GetFxLoop(b);
            // HasChain is set because a chain with effects was just found, whatever the loop's own
            // flags say.
            const unsigned flags = loop->GetFlags() | CAudFxLoop::HasChain;
            PutDword(out, static_cast<uint32_t>(b));
            PutDword(out, flags);
            // The reader tests the same HasReturn flag before it uses this value; without it a 0
            // fills the place, so that the entry keeps its length.
            PutDword(out, flags & CAudFxLoop::HasReturn ? static_cast<uint32_t>(loop->GetOutputChannel()) : 0);
            WriteEffects(*chain, out, ok);
        }
        PutDword(out, kEndOfList);
        // Comes in rising track order, and includes chains that edits have emptied, which
        // HasEffects leaves out.
        for (const auto& [track, chain] : CAudFxChains::GetTrackChains(doc)) {
            if (!ok || !HasEffects(chain))
                continue;
            PutDword(out, static_cast<uint32_t>(track));
            PutDword(out, 0);
            WriteEffects(*chain, out, ok);
        }
        PutDword(out, kEndOfList);
        return ok;
    }
    bool WriteMasters(const CAudDocument& doc, std::vector<uint8_t>& out) override
    {
        bool ok = true;
        // kOutputs must cover every output that can have a chain, or the chains past it would be
        // left out of the file without an error.
        for (int o = 0; o < kOutputs && ok; ++o) {
            const CAudFxChain* chain = CAudFxChains::FindMasterChain(doc, o);
            if (!HasEffects(chain))
                continue;
            PutDword(out, static_cast<uint32_t>(o));
            PutDword(out, 0);
            WriteEffects(*chain, out, ok);
        }
        PutDword(out, kEndOfList);
        return ok;
    }
};

}  // namespace audfxarchive

void CAudFxArchive::Install()
{
    // Made at the first call and kept until the program ends, since ISeqAudFxHost gets only its
    // address.
    static audfxarchive::CHost host;
    ISeqAudFxHost::Install(&host);
}

const CAudFxArchive::SRetired* CAudFxArchive::GetRetiredTable() { return audfxarchive::kRetired; }
