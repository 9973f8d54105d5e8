/*
 * Binds script text to track property values and applies them track by track. BindValue parses and
 * checks a value, Convert may adapt it, and OnTrack then stores m_value on the track it is handed,
 * answering walkNext or walkStop. GetKspArguments writes the stored value and the track number
 * back as script arguments. The CCmdTrackSetter members share one OnTrack and differ in the start
 * value, range, setter and hint their constructors pass.
 */
#include "editing/TrackPropertyCommands.h"

#include <cstdlib>

#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "song/Track.h"

bool CCmdTrackIntProperty::BindValue(const std::string& text, std::string& error)
{
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test: strtoll gives 0 and *end is already the terminator. Trailing
    // characters as in "12x" leave *end nonzero, and an overflow saturates to a 64-bit limit that
    // the 32-bit bounds reject. m_value is untouched on failure.
    if (text.empty() || *end || v < m_min || v > m_max) {
        error = "argument 1: value \"" + text + "\" out of range " + std::to_string(m_min) + ".." +
                std::to_string(m_max);
        return false;
    }
    m_value = Convert(v);
    return true;
}

bool CCmdTrackIntProperty::GetKspArguments(std::vector<std::string>& args)
{
    args = {std::to_string(m_value), std::to_string(m_track)};
    return true;
}

bool CCmdTrackName::GetKspArguments(std::vector<std::string>& args)
{
    if (m_value.find('"') != std::string::npos)
        return false;
    args = {'"' + m_value + '"', std::to_string(m_track)};
    return true;
}

bool CCmdTrackName::BindValue(const std::string& text, std::string&)
{
    m_value = text;
    return true;
}

int CCmdTrackName::ExtraHint() const
{
    return hintTrackName;
}

int CCmdTrackName::OnTrack(CSelection*, CTrack* track)
{
    return track->SetName(m_value.c_str()) ? walkNext : walkStop;
}

int CCmdTrackFlag::OnTrack(CSelection*, CTrack* track)
{
    switch (m_value) {
    case 0: SetFlag(track, true); return walkNext;
    case 1: SetFlag(track, false); return walkNext;
    // Resolved per track, so a muted and an unmuted target swap states instead of becoming equal.
    case -1: SetFlag(track, !GetFlag(track)); return walkNext;
    default: return walkStop;
    }
}

bool CCmdTrackMute::Execute(CSelection* selection)
{
    // Overwrites a value bound earlier, so Execute always toggles.
    m_value = -1;
    return Do(selection);
}

bool CCmdTrackMute::GetFlag(const CTrack* track) const
{
    return track->IsMuted();
}

void CCmdTrackMute::SetFlag(CTrack* track, bool on) const
{
    SetTrackMute(LiveSendsOf(track), *track, on);
}

bool CCmdTrackArchive::Execute(CSelection* selection)
{
    m_value = -1;
    return Do(selection);
}

bool CCmdTrackArchive::GetFlag(const CTrack* track) const
{
    return track->IsArchived();
}

void CCmdTrackArchive::SetFlag(CTrack* track, bool on) const
{
    track->SetArchive(on);
}

int32_t CCmdTrackPort::Convert(int64_t value) const
{
    IEditTransport& transport = IEditTransport::Get();
    if (value >= 0) {
        int count = transport.GetMidiOutPortCount();
        // Wraps into the outputs present: with 3 ports, value 5 becomes 5 % 3 = 2.
        return count > 0 ? static_cast<int32_t>(value % count) : 0;
    }
    int count = transport.GetAudioOutputCount();
    // -1 - value turns -1, -2, -3 into 0, 1, 2 for the modulo, and the outer -1 turns the result
    // back. With 3 outputs, -5 gives 4, 4 % 3 = 1, and the port is -2.
    return count > 0 ? static_cast<int32_t>(-1 - (-1 - value) % count) : 0;
}

int CCmdTrackPort::ExtraHint() const
{
    return hintTrackOutput;
}

int CCmdTrackPort::OnTrack(CSelection*, CTrack* track)
{
    track->SetPort(m_value);
    return walkNext;
}

int CCmdTrackSetter::OnTrack(CSelection*, CTrack* track)
{
    m_setter(track, m_value);
    return walkNext;
}

// The lambda captures nothing, so it converts to the plain function pointer Setter.
CCmdTrackChan::CCmdTrackChan()
    : CCmdTrackSetter(-1, -1, 15, [](CTrack* t, int32_t v) { t->SetChannel(v); }, hintTrackOutput)
{
}

CCmdTrackKeyPlus::CCmdTrackKeyPlus()
    : CCmdTrackSetter(0, -127, 127, [](CTrack* t, int32_t v) { SetTrackKeyPlus(LiveSendsOf(t), *t, v); }, hintTrackKeyOffset)
{
}

CCmdTrackVelPlus::CCmdTrackVelPlus()
    : CCmdTrackSetter(0, -127, 127, [](CTrack* t, int32_t v) { SetTrackVelPlus(LiveSendsOf(t), *t, v); }, -1)
{
}

CCmdTrackTimePlus::CCmdTrackTimePlus()
    : CCmdTrackSetter(0, INT32_MIN, INT32_MAX, [](CTrack* t, int32_t v) { t->SetTimePlus(v); }, -1)
{
}

CCmdTrackBank::CCmdTrackBank()
    : CCmdTrackSetter(-1, -1, 16383, [](CTrack* t, int32_t v) { SetTrackBank(LiveSendsOf(t), *t, v); }, hintTrackBank)
{
}

CCmdTrackPatch::CCmdTrackPatch()
    : CCmdTrackSetter(-1, -1, 127, [](CTrack* t, int32_t v) { SetTrackPatch(LiveSendsOf(t), *t, v); }, hintTrackPatch)
{
}

CCmdTrackVolume::CCmdTrackVolume()
    : CCmdTrackSetter(0, -1, 127, [](CTrack* t, int32_t v) { SetTrackVolume(LiveSendsOf(t), *t, v); }, hintTrackVolPan)
{
}

CCmdTrackPan::CCmdTrackPan()
    : CCmdTrackSetter(0, -1, 127, [](CTrack* t, int32_t v) { SetTrackPan(LiveSendsOf(t), *t, v); }, hintTrackVolPan)
{
}
