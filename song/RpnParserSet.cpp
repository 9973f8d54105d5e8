// Composition of RPN and NRPN events from controller runs.
#include "song/RpnParserSet.h"

#include "song/Stream.h"

#include <atomic>

namespace {
// One switch for every parser set in the program; being atomic, it can be set on one thread while
// another feeds controllers.
std::atomic<bool> g_translate{true};
}

void CRpnParserSet::SetTranslate(bool on) { g_translate = on; }
bool CRpnParserSet::GetTranslate() { return g_translate; }

// Afterwards no parameter is selected on any channel, so controllers 6, 38, 96 and 97 pass as
// plain controllers until a parameter number arrives.
void CRpnParserSet::Reset()
{
    for (Parser& p : m_parsers)
        p = Parser{stateNone, 0, 0, 0, 0};
}

// Controllers 98 to 101 only select a parameter in the channel's parser; the data controllers then
// yield events with 14-bit numbers and values. For example 99=1, 98=8, 6=64 stores an Nrpn event
// with number 1*128+8 = 136 and value 64*128 = 8192; a following 38=5 turns that event's value
// into 8197.
int CRpnParserSet::Feed(int tick, int channel, int controller, int value, CEvent* candidate, CEvent& out)
{
    channel &= 0x0F;
    value &= 0x7F;
    Parser& p = m_parsers[channel];
    auto plain = [&]() {
        out.Init(CEvent::Control, tick);
        out.SetChannel(channel);
        out.SetParamNumber(controller);
        out.SetParamValue(value, 0);
        return feedStore;
    };
    bool parameterController = controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
    if (!g_translate || !parameterController)
        return plain();
    switch (controller) {
    case 101:
        // A new high byte clears the low byte and the data, so that no value carries over from the
        // parameter selected before.
        p = Parser{stateRpn, value, 0, 0, 0};
        return feedConsumed;
    case 100:
        // A low byte of the same kind keeps the high byte already received; after the other kind,
        // or none, the high byte counts as 0.
        if (p.state != stateRpn) {
            p.state = stateRpn;
            p.paramMsb = 0;
        }
        p.paramLsb = value;
        p.dataMsb = p.dataLsb = 0;
        return feedConsumed;
    case 99:
        p = Parser{stateNrpn, value, 0, 0, 0};
        return feedConsumed;
    case 98:
        if (p.state != stateNrpn) {
            p.state = stateNrpn;
            p.paramMsb = 0;
        }
        p.paramLsb = value;
        p.dataMsb = p.dataLsb = 0;
        return feedConsumed;
    default:
        break;
    }
    if (p.state == stateNone)
        return plain();

    bool tryMerge = false;
    if (controller == 6) {
        p.dataMsb = value;
        // Clearing the low byte gives the event a value of dataMsb * 128, which is what the merge
        // test below expects when 38 follows.
        p.dataLsb = 0;
    } else if (controller == 38) {
        p.dataLsb = value;
        tryMerge = true;
    } else if (controller == 96) {
        // Steps run over the joined 14 bits: high 1, low 127 is 255, and one more gives high 2,
        // low 0. At 16383 the step is swallowed and no event is made.
        int x = p.dataMsb * 128 + p.dataLsb + 1;
        if (x > 16383)
            return feedConsumed;
        p.dataMsb = x >> 7;
        p.dataLsb = x & 127;
    } else { // 97
        int x = p.dataMsb * 128 + p.dataLsb;
        if (x <= 0)
            return feedConsumed;
        --x;
        p.dataMsb = x >> 7;
        p.dataLsb = x & 127;
    }

    int type = p.state == stateNrpn ? CEvent::Nrpn : CEvent::Rpn;
    int number = p.paramMsb * 128 + p.paramLsb;
    // Only an event still holding the bare high byte of this same parameter, at most 120 ticks
    // old, takes the low byte; otherwise a new event is made.
    if (tryMerge && candidate && candidate->GetType() == type && candidate->GetChannel() == channel &&
        candidate->GetParamNumber() == number && candidate->GetParamValue() == p.dataMsb * 128 &&
        candidate->GetTime() >= tick - 120) {
        candidate->SetParamValue(p.dataMsb * 128 + p.dataLsb, 0);
        return feedMerged;
    }
    out.Init(type, tick);
    out.SetChannel(channel);
    out.SetParamNumber(number);
    out.SetParamValue(p.dataMsb * 128 + p.dataLsb, 1);
    return feedStore;
}

// True also when the message was only consumed or merged, so a caller that needs to know whether
// an event was inserted must compare event counts.
bool CRpnParserSet::FeedToStream(int tick, int channel, int controller, int value, CStream& clip, int index)
{
    CEvent candidate;
    bool haveCandidate = index > 0 && clip.GetEvent(candidate, index - 1);
    CEvent out;
    switch (Feed(tick, channel, controller, value, haveCandidate ? &candidate : nullptr, out)) {
    case feedStore:
        return clip.InsertEvents(index, out, 1);
    case feedMerged:
        // Feed changed only the local copy, so the merged value has to be written back to the
        // clip.
        return clip.SetEvent(index - 1, candidate);
    default:
        return true;
    }
}

int ParamEventToControllers(const CEvent& e, int out[4][2])
{
    const int type = e.GetType();
    int n = 0;
    // The mask lets callers pass a whole 14-bit number for its low byte: 136 goes out as 1 and 8.
    auto put = [&](int number, int value) {
        out[n][0] = number;
        out[n++][1] = value & 127;
    };
    if (type == CEvent::Control) {
        put(e.GetParamNumber(), e.GetParamValue());
    } else if (type == CEvent::Rpn || type == CEvent::Nrpn) {
        const bool rpn = type == CEvent::Rpn;
        const int number = e.GetParamNumber();
        int coarseOnly = 0;
        const int value = e.GetParamValue(&coarseOnly);
        put(rpn ? 101 : 99, number >> 7);
        put(rpn ? 100 : 98, number);
        put(6, value >> 7);
        if (!coarseOnly)
            put(38, value);
    }
    return n;
}

// Controller runs are composed into parameter events as they arrive, so runs whose messages
// arrived out of time order were composed otherwise than the written clip will be: every
// controller and parameter event goes back to its messages, fed again in the clip's order.
bool RecomposeParameters(CStream& clip)
{
    CRpnParserSet parsers;
    CEvent e;
    for (int i = 0; i < clip.GetEventCount(); ++i) {
        int32_t time = 0;
        const CEvent* stored = clip.GetEventPtr(i, &time);
        const int type = stored->GetType();
        if (type != CEvent::Control && type != CEvent::Rpn && type != CEvent::Nrpn)
            continue;
        // Copied before the deletion below, because `stored` points at the clip's own event.
        e = *stored;
        int messages[4][2];
        const int n = ParamEventToControllers(e, messages);
        if (!clip.DeleteEvents(i, 1))
            return false;
        const int before = clip.GetEventCount();
        for (int k = 0; k < n; ++k)
            if (!parsers.FeedToStream(time, e.GetChannel(), messages[k][0], messages[k][1], clip,
                                      i + clip.GetEventCount() - before))
                return false;
        // Leaves i on the last event stored, so the loop's ++i reaches the next unread one. If the
        // messages were only consumed or merged, i steps back by one, since the next event has
        // moved into the freed place.
        i += clip.GetEventCount() - before - 1;
    }
    return true;
}
