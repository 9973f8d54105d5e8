// Input observers that receive song events (see MidiEventObserver.h).
#include "document/MidiEventObserver.h"

#include "song/RpnParserSet.h"

CMidiEventObserver::CMidiEventObserver() : m_parsers(std::make_unique<CRpnParserSet>()) {}
CMidiEventObserver::~CMidiEventObserver() = default;

// Unpacks one packed message into a CEvent. 0x403C90, for example, gives status 0x90, channel 0,
// d1 60 and d2 64. The switch ends in one of three ways: an event is built, m_last is cleared, or
// the call returns early.
void CMidiEventObserver::OnShortMsg(uint32_t message)
{
    int status = static_cast<int>(message & 0xFF);
    int d1 = static_cast<int>((message >> 8) & 0x7F);
    int d2 = static_cast<int>((message >> 16) & 0x7F);
    int kind = status & 0xF0;
    int channel = status & 0x0F;
    CEvent ev;
    bool built = false;
    switch (kind) {
    case 0x90:
        if (d2 == 0)
            return;  // a note off; notes arrive as note-ons only
        ev.Init(CEvent::Note | channel, 0);
        ev.SetKey(d1);
        ev.SetVelocity(d2);
        ev.SetDuration(0);
        built = true;
        break;
    case 0xA0:
        ev.Init(CEvent::KeyAft | channel, 0);
        ev.SetData1(d1);
        ev.SetData2(d2);
        built = true;
        break;
    case 0xB0: {
        // Controller 123 never reaches the parsers. It leaves built false, so m_last is cleared
        // below and no event goes out.
        if (d1 == 123)
            break;
        CEvent out;
        int r = m_parsers->Feed(0, channel, d1, d2, &m_last, out);
        if (r == CRpnParserSet::feedStore) {
            // Feed handed back an event of its own in out, which then takes the same path as a
            // note or wheel event.
            ev = out;
            built = true;
        } else if (r == CRpnParserSet::feedMerged) {
            // The merged result is delivered from m_last itself, then cleared so that the next
            // controller cannot merge into it again.
            OnEvent(&m_last);
            m_last.Clear();
            return;
        }
        break;
    }
    case 0xD0:
        ev.Init(CEvent::ChanAft | channel, 0);
        ev.SetValue(d1);
        built = true;
        break;
    case 0xE0:
        ev.Init(CEvent::Wheel | channel, 0);
        ev.SetData1(d1);
        ev.SetData2(d2);
        built = true;
        break;
    default:
        return;  // note off, program change and system messages leave the last event alone
    }
    if (built) {
        // m_last is copied before OnEvent, which gets a non-const pointer, so changes the receiver
        // makes do not reach the next Feed.
        m_last = ev;
        OnEvent(&ev);
    } else {
        m_last.Clear();
    }
}

void CMidiEventObserver::OnLongMsg(const uint8_t* bytes, uint32_t length)
{
    // m_last is neither read nor changed for a system-exclusive block.
    CEvent ev;
    ev.InitSysxData(bytes, static_cast<int>(static_cast<uint16_t>(length)));
    OnEvent(&ev);
}
