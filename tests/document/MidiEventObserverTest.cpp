// What the views' input observers receive of the live MIDI input: events made of its messages.
#include "document/MidiEventObserver.h"

#include "song/Event.h"
#include "song/RpnParserSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Keeps every event it is given, as text.
class EventLog : public CMidiEventObserver {
public:
    // Writes each event as its kind, its values and its channel, so that a whole run of messages
    // can be compared as one list and a mismatch can be read in the test's output.
    void OnEvent(CEvent* e) override
    {
        int coarse = 0;
        std::string s;
        switch (e->GetType()) {
        case CEvent::Note: s = "note " + std::to_string(e->GetKey()) + " " + std::to_string(e->GetVelocity()); break;
        case CEvent::Control:
            s = "ctrl " + std::to_string(e->GetParamNumber()) + " " + std::to_string(e->GetParamValue());
            break;
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            // The value is fetched in a statement of its own because the call also sets coarse,
            // which the text below reads; within one expression the order of the two would not be
            // certain.
            int v = e->GetParamValue(&coarse);
            s = std::string(e->GetType() == CEvent::Rpn ? "rpn " : "nrpn ") + std::to_string(e->GetParamNumber()) +
                " " + std::to_string(v) + (coarse ? " coarse" : "");
            break;
        }
        case CEvent::KeyAft: s = "keyaft " + std::to_string(e->GetData1()) + " " + std::to_string(e->GetData2()); break;
        case CEvent::ChanAft: s = "chanaft " + std::to_string(e->GetValue()); break;
        case CEvent::Wheel: s = "wheel " + std::to_string(e->GetData1()) + " " + std::to_string(e->GetData2()); break;
        case CEvent::SysxData: s = "sysx " + std::to_string(e->GetSysxLength()); break;
        default: s = "other"; break;
        }
        // An event without a channel is logged as "ch-1", which no real channel can produce.
        log.push_back(s + " ch" + std::to_string(e->HasChannel() ? e->GetChannel() : -1));
    }
    std::vector<std::string> log;
};

// Packs a short message with the status in the lowest byte and the data bytes above it: Msg(0x93,
// 60, 100) is 0x00643C93. Nothing is masked, so each argument must fit in a byte.
uint32_t Msg(int status, int d1, int d2 = 0) { return static_cast<uint32_t>(status | d1 << 8 | d2 << 16); }

TEST(EventObserver, TurnsMessagesIntoEvents)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> in;
        std::vector<std::string> want;
    };
    // Controllers 101 and 100 (RPN) or 99 and 98 (NRPN) pick the parameter and log nothing
    // themselves; 6 and 38 then give the high and low seven bits of its value. So a 2 on
    // controller 6 reads 2 * 128 = 256, NRPN 1 and 8 is number 1 * 128 + 8 = 136, and a later 1 on
    // controller 38 makes 257. The wheel's two data bytes are logged separately, not joined.
    const Case cases[] = {
        {"note on", {Msg(0x93, 60, 100)}, {"note 60 100 ch3"}},
        {"note on with velocity 0 and note off give nothing", {Msg(0x90, 60, 0), Msg(0x80, 60, 64)}, {}},
        {"RPN 0 = 256, then the LSB merges into the same event",
         {Msg(0xB0, 101, 0), Msg(0xB0, 100, 0), Msg(0xB0, 6, 2), Msg(0xB0, 38, 0)},
         {"rpn 0 256 coarse ch0", "rpn 0 256 ch0"}},
        {"NRPN 136 = 8192", {Msg(0xB5, 99, 1), Msg(0xB5, 98, 8), Msg(0xB5, 6, 64)}, {"nrpn 136 8192 coarse ch5"}},
        {"a plain controller", {Msg(0xB2, 7, 100)}, {"ctrl 7 100 ch2"}},
        {"all notes off gives nothing", {Msg(0xB0, 123, 0)}, {}},
        {"program change gives nothing", {Msg(0xC0, 5)}, {}},
        {"aftertouch and wheel", {Msg(0xA1, 64, 33), Msg(0xD1, 99), Msg(0xE1, 1, 64)},
         {"keyaft 64 33 ch1", "chanaft 99 ch1", "wheel 1 64 ch1"}},
        // Only an RPN built by the message just before may take the LSB.
        {"an LSB after another message makes a new event",
         {Msg(0xB0, 101, 0), Msg(0xB0, 100, 0), Msg(0xB0, 6, 2), Msg(0xD0, 5), Msg(0xB0, 38, 1)},
         {"rpn 0 256 coarse ch0", "chanaft 5 ch0", "rpn 0 257 coarse ch0"}},
        {"system messages give nothing", {Msg(0xF8, 0), Msg(0xFE, 0)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh observer, so a parameter picked in one case cannot affect the
        // next.
        EventLog obs;
        for (uint32_t m : c.in)
            obs.OnShortMsg(m);
        EXPECT_EQ(obs.log, c.want);
    }
    EventLog obs;
    const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The length counts the whole message with its F0 and F7 bytes, and the event reports the same
    // 6.
    obs.OnLongMsg(sysx, 6);
    EXPECT_EQ(obs.log, (std::vector<std::string>{"sysx 6 ch-1"}));
}

TEST(EventObserver, WithoutTranslationControllersStayControllers)
{
    // The translate setting is static and so shared with the other tests; it is put back at the
    // end. The check in between is an EXPECT, which lets the test run on to that line even when it
    // fails.
    bool was = CRpnParserSet::GetTranslate();
    CRpnParserSet::SetTranslate(false);
    EventLog obs;
    // With translation on, controller 101 alone would log nothing; here each message becomes a
    // control event at once.
    obs.OnShortMsg(Msg(0xB0, 101, 0));
    obs.OnShortMsg(Msg(0xB0, 6, 2));
    EXPECT_EQ(obs.log, (std::vector<std::string>{"ctrl 101 0 ch0", "ctrl 6 2 ch0"}));
    CRpnParserSet::SetTranslate(was);
}

}  // namespace
