/*
 * Keeps a document's effect chains by track number, loop and output. They live in an SDocChains
 * set on the document as its extension, made when a chain is first asked for. The Get functions
 * and the insert source both go through Chain, which makes a missing chain, so they reach the same
 * object; the Find functions only look. A shared pointer from the insert source keeps its chain
 * alive after the entry here is gone, while the raw pointers other callers get do not.
 */
#include "plugins/AudFxChains.h"

#include "audio/AudDocument.h"
#include "audio/AudFxLoop.h"
#include "audio/AudInsert.h"
#include "audio/AudTrack.h"
#include "plugins/AudFxChain.h"

#include <array>
#include <map>
#include <memory>

namespace audfxchains {

// Goes with kOutputs in AudFxArchive.cpp, whose save loop looks at that many outputs: raised only
// here, the added outputs' chains would not be saved.
constexpr int kMaxOutputs = 32;

// Loops and outputs have fixed slots, null until a chain is made; tracks are kept by number in a
// map.
struct SDocChains final : CAudDocument::CFxExtension {
    std::map<int, std::shared_ptr<CAudFxChain>> tracks;
    std::array<std::shared_ptr<CAudFxChain>, CAudFxLoop::MaxLoops> loops;
    std::array<std::shared_ptr<CAudFxChain>, kMaxOutputs> masters;

    // A play list that still holds the chain keeps it until it is rebuilt.
    void DestroyTrack(int number) override { tracks.erase(number); }
    void RenumberTrack(int oldNumber, int newNumber) override
    {
        auto it = tracks.find(oldNumber);
        if (it == tracks.end())
            return;
        // The old entry is erased before the new one is made, so equal numbers work too: erased
        // last, it would take the chain just stored with it. A chain already under newNumber is
        // let go.
        std::shared_ptr<CAudFxChain> chain = std::move(it->second);
        tracks.erase(it);
        tracks[newNumber] = std::move(chain);
    }
};

SDocChains& ChainsOf(CAudDocument& doc)
{
    // Null without an extension and also for one of another class; both lead to a new one being
    // set.
    auto* chains = dynamic_cast<SDocChains*>(doc.GetFxExtension());
    if (!chains) {
        auto made = std::make_unique<SDocChains>();
        // Taken before the move, which leaves made empty.
        chains = made.get();
        doc.SetFxExtension(std::move(made));
    }
    return *chains;
}

// The mixer plays at the device's rate; without a device the document's rate is all there is.
std::shared_ptr<CAudFxChain>& Made(std::shared_ptr<CAudFxChain>& slot, const CAudDocument& doc)
{
    // Only a missing chain gets a rate here; an existing one keeps the rate it was made with, even
    // if the device's has changed since.
    if (!slot) {
        const IAudTrackAdvise* player = doc.GetAdvise();
        const int rate = player ? player->GetDeviceRate() : 0;
        // With a device at 48000 and a document at 44100 the chain is made for 48000; a player
        // that reports 0 leads to 44100.
        slot = std::make_shared<CAudFxChain>(rate > 0 ? rate : doc.GetSampleRate());
    }
    return slot;
}

std::shared_ptr<CAudFxChain> Chain(CAudDocument& doc, int point, int number)
{
    SDocChains& chains = ChainsOf(doc);
    switch (point) {
    case IAudInsertSource::TrackInsert:
        // operator[] adds a null entry for a new number, and Made fills it through the reference.
        return Made(chains.tracks[number], doc);
    case IAudInsertSource::LoopInsert:
        // The range is checked before the cast to size_t, which would turn -1 into a huge index.
        return number >= 0 && number < CAudFxLoop::MaxLoops ? Made(chains.loops[static_cast<size_t>(number)], doc) : nullptr;
    case IAudInsertSource::MasterInsert:
        return number >= 0 && number < kMaxOutputs ? Made(chains.masters[static_cast<size_t>(number)], doc) : nullptr;
    default:
        return nullptr;
    }
}

class CInsertSource final : public IAudInsertSource {
public:
    std::shared_ptr<IAudInsert> GetInsert(CAudDocument& doc, int point, int number) override
    {
        return Chain(doc, point, number);
    }
};

}  // namespace audfxchains

CAudFxChain* CAudFxChains::GetTrackChain(CAudDocument& doc, int track)
{
    return audfxchains::Chain(doc, IAudInsertSource::TrackInsert, track).get();
}

CAudFxChain* CAudFxChains::GetLoopChain(CAudDocument& doc, int loop)
{
    return audfxchains::Chain(doc, IAudInsertSource::LoopInsert, loop).get();
}

CAudFxChain* CAudFxChains::GetMasterChain(CAudDocument& doc, int output)
{
    return audfxchains::Chain(doc, IAudInsertSource::MasterInsert, output).get();
}

CAudFxChain* CAudFxChains::FindTrackChain(const CAudDocument& doc, int track)
{
    const auto* chains = dynamic_cast<const audfxchains::SDocChains*>(doc.GetFxExtension());
    if (!chains)
        return nullptr;
    // A track without a chain stays without one; an answer of null is how callers tell.
    auto it = chains->tracks.find(track);
    return it == chains->tracks.end() ? nullptr : it->second.get();
}

CAudFxChain* CAudFxChains::FindLoopChain(const CAudDocument& doc, int loop)
{
    const auto* chains = dynamic_cast<const audfxchains::SDocChains*>(doc.GetFxExtension());
    return chains && loop >= 0 && loop < CAudFxLoop::MaxLoops ? chains->loops[static_cast<size_t>(loop)].get() : nullptr;
}

CAudFxChain* CAudFxChains::FindMasterChain(const CAudDocument& doc, int output)
{
    const auto* chains = dynamic_cast<const audfxchains::SDocChains*>(doc.GetFxExtension());
    return chains && output >= 0 && output < audfxchains::kMaxOutputs ? chains->masters[static_cast<size_t>(output)].get() : nullptr;
}

// The pairs follow the map's order, rising by track number, with empty chains among them. The
// pointers hold only as long as the chains are kept elsewhere.
std::vector<std::pair<int, CAudFxChain*>> CAudFxChains::GetTrackChains(const CAudDocument& doc)
{
    std::vector<std::pair<int, CAudFxChain*>> all;
    if (const auto* chains = dynamic_cast<const audfxchains::SDocChains*>(doc.GetFxExtension()))
        for (const auto& [number, chain] : chains->tracks)
            all.emplace_back(number, chain.get());
    return all;
}

bool CAudFxChains::FindEffect(const CAudDocument& doc, uint64_t effect, SFxPlace& place)
{
    const auto* chains = dynamic_cast<const audfxchains::SDocChains*>(doc.GetFxExtension());
    // 0 is what GetEffect gives for a bad index, so it can name no effect.
    if (!chains || !effect)
        return false;
    // Writes place only on a match. chain may be null, as unused loop and output slots are.
    auto look = [&](int kind, int location, CAudFxChain* chain) {
        for (int i = 0; chain && i < chain->GetCount(); ++i)
            if (chain->GetEffect(i) == effect) {
                place = {kind, location, i, chain};
                return true;
            }
        return false;
    };
    // No two effects share an identity, so the order of the three searches affects only the time
    // taken.
    for (const auto& [number, chain] : chains->tracks)
        if (look(SFxPlace::Track, number, chain.get()))
            return true;
    for (int i = 0; i < CAudFxLoop::MaxLoops; ++i)
        if (look(SFxPlace::Loop, i, chains->loops[static_cast<size_t>(i)].get()))
            return true;
    for (int i = 0; i < audfxchains::kMaxOutputs; ++i)
        if (look(SFxPlace::Master, i, chains->masters[static_cast<size_t>(i)].get()))
            return true;
    return false;
}

IAudInsertSource& CAudFxChains::InsertSource()
{
    // Made at first use and shared by all documents; it keeps nothing, since the document comes
    // with each call.
    static audfxchains::CInsertSource source;
    return source;
}
