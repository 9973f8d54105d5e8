// Actions read backwards: received MIDI mapped into the variables of matching actions, and track
// parameters read back from their tracks.
#include "panels/model/Action.h"

#include "panels/model/Panel.h"
#include "panels/model/Widget.h"
#include "song/Event.h"
#include "song/Track.h"

#include <algorithm>

namespace {

// A constant or an expression must give the field; a variable takes anything; none fails.
bool FieldMatches(CDependent* dep, int field)
{
    // A blank text has no dependent, so an action with a needed field left blank matches no event.
    if (!dep)
        return false;
    return dep->IsVariable() || dep->GetValue() == field;
}

void ApplyField(CDependent* dep, int field)
{
    // Constants and computed values are left alone, since they offer no single variable to write
    // to.
    if (dep && dep->IsVariable())
        dep->SetValue(field, 0, nullptr, 0);
}

} // namespace

int CAction::MatchesChannel(int channel)
{
    // The channel text counts from 1 and the event from 0: a text value of 10 matches channel 9.
    // Values out of range are clamped, so 0 matches channel 0 and 20 matches channel 15.
    if (CDependent* dep = m_channelText.dep)
        return dep->IsVariable() || std::clamp(dep->GetValue() - 1, 0, 15) == channel;
    // With no channel text the owner's track decides. If there is no track, or its channel is -1,
    // only channel 0 matches.
    if (m_owner && m_owner->IsTrackAssigned())
        if (CTrack* track = m_owner->GetTrack(); track && track->GetChannel() != -1)
            return track->GetChannel() == channel;
    return channel == 0;
}

int CAction::Matches(const CEvent& event, int channel)
{
    const int kind = GetMidiKind();
    if (!kind || event.GetType() != kind)
        return 0;
    // System-exclusive data is compared byte by byte and skips the channel test below.
    if (kind == kActSysxData)
        return MatchesSysx(event.GetSysxData(), event.GetSysxLength());
    // A channel given by the caller takes precedence; -1 asks for the event's own.
    if (channel == -1 && event.HasChannel())
        channel = event.GetChannel();
    if (CEvent::IsChannelKind(kind) && !MatchesChannel(channel))
        return 0;
    CDependent* first = m_firstText.dep;
    CDependent* second = m_secondText.dep;
    switch (kind) {
    case kActRpn:
    case kActNrpn:
    case kActController:
        return FieldMatches(first, event.GetParamNumber()) && FieldMatches(second, event.GetParamValue());
    case kActNote:
        return FieldMatches(first, event.GetKey()) && FieldMatches(second, event.GetVelocity());
    case kActKeyAft:
        return FieldMatches(first, event.GetKey()) && FieldMatches(second, event.GetValue());
    case kActPatch:
        return FieldMatches(first, event.GetBank()) && FieldMatches(second, event.GetPatch());
    case kActChanAft:
        return FieldMatches(first, event.GetValue());
    case kActWheel:
        // The text is centred on 0 and the event on 8192, so 0 matches 8192 and -8192 matches 0.
        // The sum is made in 64 bits because a large text value could overflow 32.
        return first && (first->IsVariable() || int64_t(first->GetValue()) + 8192 == event.GetWheelValue());
    case kActSysxBank:
        return FieldMatches(first, event.GetData1());
    default:
        return 0;
    }
}

// Writes the event's fields into the variables without testing whether the event fits, so call
// Matches first. Fields that are constants or expressions are skipped.
void CAction::Apply(const CEvent& event)
{
    // Marked, so that the widget moved by the variables does not send the message back.
    m_recalculated = 1;
    if (m_channelText.dep && m_channelText.dep->IsVariable() && event.HasChannel())
        m_channelText.dep->SetValue(event.GetChannel() + 1, 0, nullptr, 0);
    // Adding 1 on the channel above, like subtracting 8192 for the wheel below, undoes the shift
    // used in Matches, so a stored value matches the same event again.
    CDependent* first = m_firstText.dep;
    CDependent* second = m_secondText.dep;
    switch (m_kind) {
    case kActRpn:
    case kActNrpn:
    case kActController:
        ApplyField(first, event.GetParamNumber());
        ApplyField(second, event.GetParamValue());
        break;
    case kActNote:
        ApplyField(first, event.GetKey());
        ApplyField(second, event.GetVelocity());
        break;
    case kActKeyAft:
        ApplyField(first, event.GetKey());
        ApplyField(second, event.GetValue());
        break;
    case kActPatch:
        ApplyField(first, event.GetBank());
        ApplyField(second, event.GetPatch());
        break;
    case kActChanAft:
        ApplyField(first, event.GetValue());
        break;
    case kActWheel:
        ApplyField(first, event.GetWheelValue() - 8192);
        break;
    case kActSysxBank:
        ApplyField(first, event.GetData1());
        break;
    case kActSysxData:
        ApplySysx(event.GetSysxData(), event.GetSysxLength());
        break;
    default:
        break;
    }
    Propagate(m_panel, nullptr);
    // Cleared after the propagation: with m_recalculated left at 1, the next Commit would send.
    m_queued = 0;
    m_recalculated = 0;
}

int CAction::MatchesSysx(const uint8_t* bytes, int length)
{
    // The template has one entry for each message byte, so a message of another length cannot
    // match.
    if (!bytes || length != int(m_tplLink.size()))
        return 0;
    for (int i = 0; i < length; ++i) {
        if (m_tplMask[size_t(i)] == 255) {
            if (bytes[i] != m_tplConst[size_t(i)])
                return 0;
            continue;
        }
        int32_t type = 0;
        CDependent* dep = GetLink(m_tplLink[size_t(i)], &type);
        // A link the action writes to accepts any byte, because ApplySysx will store that byte in
        // the variable.
        if (!dep || (type & kDepDependent))
            continue;
        // What remains is a computed value, compared by its low eight bits: 300 matches a byte of
        // 44.
        if (!IsChecksumName(dep->GetName(), nullptr) && (dep->GetValue() & 255) != bytes[i])
            return 0;
    }
    return 1;
}

void CAction::ApplySysx(const uint8_t* bytes, int length)
{
    if (!bytes)
        return;
    m_recalculated = 1;
    // Stops at the shorter of message and template, so neither is read past its end even if
    // MatchesSysx was not called.
    const int count = std::min(length, int(m_tplLink.size()));
    for (int i = 0; i < count; ++i) {
        if (m_tplMask[size_t(i)] == 255)
            continue;
        int32_t type = 0;
        CDependent* dep = GetLink(m_tplLink[size_t(i)], &type);
        // Uses the same link flag as MatchesSysx, so the bytes stored here are the ones it
        // accepted without comparing.
        if (dep && (type & kDepDependent)) {
            dep->SetValue(bytes[i], 0, nullptr, 0);
            dep->MarkPending();
        }
    }
    Propagate(m_panel, nullptr);
    m_queued = 0;
    m_recalculated = 0;
}

bool CAction::IsTrackParameterFor(int track) const
{
    // A track of -1 stands for any track, but the action still needs an owner.
    return m_kind == kActTrackParam && m_owner && (track == -1 || m_owner->GetTrackIndex() == track);
}

void CAction::UpdateFromTrack()
{
    // Only a plain variable as the second text can take the value read back; a constant or an
    // expression ends the update here.
    if (!m_owner || !m_owner->IsTrackAssigned() || !m_secondText.dep || !m_secondText.dep->IsVariable())
        return;
    CTrack* track = m_owner->GetTrack();
    CDependent* variable = m_secondText.dep;
    int32_t state;
    switch (m_param) {
    case kParamMute: state = track && track->IsMuted(); break;
    case kParamArchive: state = track && track->IsArchived(); break;
    case kParamSolo: state = track && track->IsSoloed(); break;
    // Arm is stored as 1 or -1, unlike the 0 or 1 of mute, archive and solo. A missing track reads
    // as not armed.
    case kParamArm: state = track && track->IsRecordArmed() ? 1 : -1; break;
    case kParamPort: state = track ? track->GetPort() : variable->GetValue(); break;
    case kParamChannel: state = track ? track->GetChannel() : variable->GetValue(); break;
    case kParamVolume: state = track ? track->GetVolume() : variable->GetValue(); break;
    case kParamPan: state = track ? track->GetPan() : variable->GetValue(); break;
    case kParamTimePlus: state = track ? track->GetTimeOffset() : variable->GetValue(); break;
    case kParamKeyPlus: state = track ? track->GetKeyPlus() : variable->GetValue(); break;
    case kParamVelPlus: state = track ? track->GetVelPlus() : variable->GetValue(); break;
    default: return;
    }
    // Without a track only the arm state goes on, with -1; for the other parameters the variable
    // keeps its value.
    if (!track && m_param != kParamArm)
        return;
    // Marked like a received event: the widget follows without sending it back.
    m_recalculated = 1;
    // An unchanged value is not written again, and the dependents are then not marked pending.
    if (state != variable->GetValue()) {
        variable->SetValue(state, 0, nullptr, 0);
        MarkDependentsPending();
    }
    Propagate(m_panel, nullptr);
    m_queued = 0;
    m_recalculated = 0;
}
