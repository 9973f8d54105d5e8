// Actions sending: the events built from the dependents' values, system-exclusive messages from
// the byte template, media command lines, track parameters, arming and the live controls.
#include "panels/model/Action.h"

#include "panels/model/Panel.h"
#include "panels/model/PanelFormat.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Track.h"

#include <algorithm>

namespace {

// The longest media command line taken.
constexpr int kMaxMciLine = 256;

// Messages too long for an event go straight to the port's device.
void SendLongMessage(IPanelcraftHostApp* host, int port, const std::vector<uint8_t>& bytes)
{
    if (port >= 0 && host)
        host->SendLongMsgToPort(port, bytes.data(), uint32_t(bytes.size()));
}

} // namespace

int CAction::Channel() const
{
    if (m_channelText.dep)
        return std::clamp(m_channelText.dep->GetValue() - 1, 0, 15);
    if (m_owner && m_owner->IsTrackAssigned())
        if (CTrack* track = m_owner->GetTrack(); track && track->GetChannel() != -1)
            return track->GetChannel() & 15;
    return 0;
}

int CAction::BuildEvent(CEvent& event, int& resume)
{
    if (!IsMidiActionKind(m_kind)) {
        resume = 0;
        return 0;
    }
    if (m_kind == kActMci)
        return BuildMciCommand(event, resume);
    if (m_kind == kActSysxData)
        return BuildSysx(event, resume);
    resume = 0;
    const int channel = Channel();
    event.Init(m_kind, 0);
    CDependent* first = m_firstText.dep;
    CDependent* second = m_secondText.dep;
    switch (m_kind) {
    case kActRpn:
    case kActNrpn:
        if (first)
            event.SetParamNumber(std::clamp(first->GetValue(), 0, 16383));
        if (second)
            event.SetParamValue(std::clamp(second->GetValue(), 0, 16383), 0);
        break;
    case kActNote:
        if (first)
            event.SetKey(std::clamp(first->GetValue(), 0, 127));
        if (second)
            event.SetVelocity(std::clamp(second->GetValue(), 0, 127));
        break;
    case kActKeyAft:
        if (first)
            event.SetKey(std::clamp(first->GetValue(), 0, 127));
        if (second)
            event.SetValue(std::clamp(second->GetValue(), 0, 127));
        break;
    case kActController:
        if (first)
            event.SetParamNumber(std::clamp(first->GetValue(), 0, 127));
        if (second)
            event.SetParamValue(std::clamp(second->GetValue(), 0, 127), 0);
        break;
    case kActPatch:
        if (first)
            event.SetBank(std::clamp(first->GetValue(), 0, 16383));
        if (second)
            event.SetPatch(std::clamp(second->GetValue(), 0, 127));
        break;
    case kActChanAft:
        if (first)
            event.SetValue(std::clamp(first->GetValue(), 0, 127));
        break;
    case kActWheel:
        if (first)
            event.SetWheelValue(int(std::clamp<int64_t>(int64_t(first->GetValue()) + 8192, 0, 16383)));
        break;
    case kActSysxBank:
        if (first)
            event.SetSysxBank(std::clamp(first->GetValue(), 0, 255));
        return 1;
    default:
        break;
    }
    event.SetChannel(channel);
    return 1;
}

int CAction::BuildSysx(CEvent& event, int& resume)
{
    m_message.clear();
    const int count = int(m_tplLink.size());
    int at = std::max(resume, 0);
    int checksumPlace = -1, checksumFrom = 0;
    resume = 0;
    for (; at < count; ++at) {
        uint8_t byte = m_tplConst[size_t(at)];
        if (m_tplMask[size_t(at)] != 255) {
            int32_t type = 0;
            CDependent* dep = GetLink(m_tplLink[size_t(at)], &type);
            int number = 0;
            if (dep && (type & kDepDependent) && IsChecksumName(dep->GetName(), &number)) {
                byte = 0;
                checksumPlace = int(m_message.size());
                checksumFrom = number;
            } else if (dep && (type & kDepSource)) {
                byte = uint8_t(dep->GetValue() & 255);
            }
        }
        m_message.push_back(byte);
        // F7 with more template after it ends this message; the next one follows on the next call.
        if (byte == 0xF7 && at + 1 < count) {
            resume = at + 1;
            break;
        }
    }
    if (checksumPlace >= 0) {
        int32_t sum = 0;
        for (int i = checksumFrom; i < checksumPlace; ++i)
            sum += m_message[size_t(i)];
        m_message[size_t(checksumPlace)] = uint8_t(-sum & 127);
    }
    event.InitSysxData(m_message.data(), int(std::min<size_t>(m_message.size(), 255)));
    return m_message.empty() ? 0 : 1;
}

int CAction::BuildMciCommand(CEvent& event, int& resume)
{
    const std::string& text = m_firstText.text;
    CVariable* variable = m_owner ? m_owner->GetValueVariable() : nullptr;
    const int32_t value = variable ? variable->GetValue() : 0;
    size_t at = size_t(std::max(resume, 0));
    // Empty lines are skipped.
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
        ++at;
    if (at >= text.size()) {
        resume = 0;
        return 0;
    }
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    const std::string line = text.substr(at, std::min<size_t>(end - at, kMaxMciLine));
    event.InitText(CEvent::MciCmd, FormatPanelValue(line.c_str(), value, kMaxMciLine).c_str());
    // Further lines follow on the next call; none left ends the text.
    size_t next = end;
    while (next < text.size() && (text[next] == '\r' || text[next] == '\n'))
        ++next;
    resume = next < text.size() ? int(next) : 0;
    return 1;
}

void CAction::Send(int32_t now)
{
    CPanel* panel = Panel();
    if (!panel || !panel->IsReady() || !m_owner)
        return;
    IPanelcraftHostApp* host = panel->GetHostApp();
    switch (m_kind) {
    case kActBinding:
        if (m_verb && host)
            host->ExecuteBinding(m_verb);
        return;
    case kActKsp: {
        if (!m_firstText.has || !host)
            return;
        CVariable* variable = m_owner->GetValueVariable();
        char result[256] = {};
        if (!variable) {
            host->RunProgram(m_firstText.text.c_str(), result, int(sizeof result), nullptr, nullptr);
            return;
        }
        int32_t value = variable->GetValue();
        host->RunProgram(m_firstText.text.c_str(), result, int(sizeof result), variable->GetName(), &value);
        if (value == variable->GetValue())
            return;
        variable->SetValue(value, 1, nullptr, 0);
        // The owner is usually still inside the value change that sent this action, and a widget
        // in its own change ignores its variable; it shows what the program left all the same.
        // This action is listed in the running propagation already, so it does not run again.
        if (m_owner->GetValueVariable() == variable && m_owner->GetValue() != m_owner->ClampToRange(value))
            m_owner->SetValue(value, 0, nullptr, 1);
        return;
    }
    case kActTrackParam: {
        if (!m_owner->IsTrackAssigned() || !m_secondText.dep)
            return;
        const int32_t value = m_secondText.dep->GetValue();
        if (m_param == kParamArm) {
            ArmTrack(m_owner->GetTrackIndex(), value);
            return;
        }
        CTrack* track = m_owner->GetTrack();
        if (!track)
            return;
        switch (m_param) {
        case kParamMute: track->SetMute(value != 0); break;
        case kParamArchive: track->SetArchive(value != 0); break;
        case kParamSolo: track->SetSolo(value != 0); break;
        case kParamPort: track->SetPort(value); break;
        case kParamChannel: track->SetChannel(value); break;
        case kParamVolume: track->SetVolume(value); break;
        case kParamPan: track->SetPan(value); break;
        case kParamTimePlus: track->SetTimePlus(value); break;
        case kParamKeyPlus: track->SetKeyPlus(value); break;
        case kParamVelPlus: track->SetVelPlus(value); break;
        default: return;
        }
        // What playback hears of the change at once.
        if (host) {
            switch (m_param) {
            case kParamMute:
            case kParamKeyPlus:
            case kParamVelPlus: host->SendTrackState(track); break;
            case kParamSolo: host->SendAllTrackStates(track->GetSeq()); break;
            case kParamVolume: host->SendStoredMix(track, 7, value); break;
            case kParamPan: host->SendStoredMix(track, 10, value); break;
            default: break;
            }
        }
        if (host)
            host->TrackChanged(track);
        return;
    }
    default:
        break;
    }
    if (!IsMidiActionKind(m_kind))
        return;
    // The widget sends the message of the action its value picks. Both actions may be queued at
    // once (a variable the first one reads moved the widget to its low end): only the picked one
    // sends, so the message goes out once.
    CAction* picked = &m_owner->GetFirstAction();
    if (m_owner->GetCtl() && m_owner->GetValue() == m_owner->GetCtl()->GetLow() &&
        m_owner->GetSecondAction().GetActionKind() != kActSameAsAbove)
        picked = &m_owner->GetSecondAction();
    if (picked != this && picked->IsListed())
        return;
    int resume = 0;
    do {
        CEvent event;
        CAction* built = nullptr;
        if (!m_owner->MakeEvent(event, resume, &built))
            break;
        event.SetTime(now);
        const std::vector<uint8_t>* message = built && built->m_kind == kActSysxData ? &built->m_message : nullptr;
        const bool longMessage = message && message->size() > 255;
        if (event.GetType() == CEvent::MciCmd) {
            // Noted by the engine's media command layer, never run.
            if (host)
                host->SendMciString(event.GetText());
        } else if (m_owner->IsTrackAssigned()) {
            CTrack* track = m_owner->GetTrack();
            if (!track)
                break;
            if (longMessage)
                SendLongMessage(host, track->GetPort(), *message);
            else if (host)
                host->SendTrackEventNow(track, event); // an audio track's volume or pan too
            m_owner->RecordEvent(built, m_owner->GetTrackIndex(), event);
        } else if (longMessage) {
            SendLongMessage(host, m_owner->GetOutputPort(), *message);
        } else if (host) {
            host->SendEventNow(m_owner->GetOutputPort(), event);
        }
    } while (resume > 0);
}

int CAction::ArmTrack(int trackIndex, int32_t value)
{
    CPanel* panel = Panel();
    IPanelcraftHostApp* host = panel ? panel->GetHostApp() : nullptr;
    if (!host || host->IsPlaying() || host->IsRecording()) {
        IPanelMetrics::Get().Beep();
        return 0;
    }
    CSeq* song = panel->GetSeq();
    if (!song || trackIndex < 0)
        return 0;
    CTrack* track = song->GetTrack(trackIndex);
    if (!track) {
        track = CTrack::Create(song, trackIndex);
        if (!track)
            return 0;
        track->SetMute(false);
        host->SendTrackState(track);
        host->TrackChanged(track);
    }
    // Any value below 0 disarms; others pick an input modulo the inputs there are.
    const int inputs = host->GetAudioInputCount();
    const int input = value < 0 || inputs <= 0 ? -1 : value % inputs;
    track->SetRecordArmed(input != -1);
    host->SendTrackState(track);
    if (song->GetClock() == CSeq::Internal && track->IsRecordArmed()) {
        song->SetClock(CSeq::AudioClock);
        host->SetDocumentModified();
    }
    host->TrackChanged(track);
    return 1;
}

void CAction::TouchTrack(CTrack* track, int touching)
{
    if (!track || !IsMidiActionKind(m_kind))
        return;
    CPanel* panel = Panel();
    IPanelcraftHostApp* host = panel ? panel->GetHostApp() : nullptr;
    if (!host)
        return;
    CDependent* channelDep = m_channelText.dep;
    const int channel = channelDep && !channelDep->IsVariable() ? channelDep->GetValue() - 1 : -1;
    const bool hold = touching != 0;
    using ELive = IPanelcraftHostApp::ELive;
    switch (m_kind) {
    case kActChanAft:
        host->LiveTouch(track, ELive::ChanAft, hold, channel, 0);
        return;
    case kActWheel:
        host->LiveTouch(track, ELive::Wheel, hold, channel, 0);
        return;
    default:
        break;
    }
    if (!m_firstText.dep)
        return;
    const int number = m_firstText.dep->GetValue();
    switch (m_kind) {
    case kActRpn: host->LiveTouch(track, ELive::Rpn, hold, channel, number); break;
    case kActNrpn: host->LiveTouch(track, ELive::Nrpn, hold, channel, number); break;
    case kActNote: host->LiveTouch(track, ELive::Note, hold, channel, number); break;
    case kActKeyAft: host->LiveTouch(track, ELive::KeyAft, hold, channel, number); break;
    case kActController: host->LiveTouch(track, ELive::Controller, hold, channel, number); break;
    default: break;
    }
}

void IPanelcraftHostApp::SendStoredMix(CTrack* track, int controller, int value)
{
    if (!track || value == -1 || !IsPlaySong(track->GetSeq()))
        return;
    CEvent event;
    event.InitWithData(CEvent::Control, controller, value);
    SendTrackEventNow(track, event);
}
