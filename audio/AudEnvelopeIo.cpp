// A clip's envelopes in the project file. Per clip: dword mask of the envelopes it has (bit 0
// volume, bit 1 pan), then per envelope in kind order: dword node count, and per node qword
// sample offset, the value as the eight bytes of a double, signed dword curve kind. Every count
// read is bounded by the bytes left.
#include "audio/AudEvent.h"
#include "audio/AudBytes.h"
#include "audio/AutomationTrack.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kNodeBytes = 8 + 8 + 4;
constexpr int kKinds = 2;

} // namespace

bool CAudEvent::SaveEnvelopes(std::vector<uint8_t>& out) const
{
    try {
        uint32_t mask = 0;
        for (int k = 0; k < kKinds; ++k)
            mask |= m_envelopes[k] ? 1u << k : 0u;
        AudPutDword(out, mask);
        for (int k = 0; k < kKinds; ++k) {
            const CAutomationTrack* env = m_envelopes[k].get();
            if (!env)
                continue;
            AudPutDword(out, static_cast<uint32_t>(env->GetCount()));
            for (int i = 0; i < env->GetCount(); ++i) {
                const CAutomationTrack::Node& n = env->GetAt(i);
                uint64_t bits;
                std::memcpy(&bits, &n.value, sizeof bits);
                AudPutQword(out, static_cast<uint64_t>(n.offset));
                AudPutQword(out, bits);
                AudPutDword(out, static_cast<uint32_t>(n.curve));
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool CAudEvent::LoadEnvelopes(const uint8_t* data, size_t size, size_t& used)
{
    used = 0;
    if (!data || size < 4)
        return false;
    const uint32_t mask = AudGetDword(data);
    if (mask >> kKinds)
        return false;
    size_t at = 4;
    std::shared_ptr<CAutomationTrack> read[kKinds];
    try {
        for (int k = 0; k < kKinds; ++k) {
            if (!(mask & (1u << k)))
                continue;
            if (size - at < 4)
                return false;
            const uint32_t count = AudGetDword(data + at);
            at += 4;
            if (count > (size - at) / kNodeBytes)
                return false;
            read[k] = std::make_shared<CAutomationTrack>();
            for (uint32_t i = 0; i < count; ++i, at += kNodeBytes) {
                const int64_t offset = static_cast<int64_t>(AudGetQword(data + at));
                const uint64_t bits = AudGetQword(data + at + 8);
                const int32_t curve = static_cast<int32_t>(AudGetDword(data + at + 16));
                double value;
                std::memcpy(&value, &bits, sizeof value);
                // Offsets stay within what the clip arithmetic holds; values must be numbers the mix can use.
                if (offset < INT32_MIN || offset > INT32_MAX || !std::isfinite(value) || !CAutomationTrack::IsCurve(curve))
                    return false;
                if (!read[k]->Insert(offset, value, curve))
                    return false;
            }
        }
    } catch (...) {
        return false;
    }
    for (int k = 0; k < kKinds; ++k)
        m_envelopes[k] = std::move(read[k]);
    used = at;
    return true;
}
