/*
 * Gives notes and audio events new velocities by linear interpolation over time. Apply must store
 * the range of the working selection in m_from and m_thru before the walk, because OnEvent places
 * each event on the ramp by them.
 */
#include "editing/CmdVelocityScale.h"
#include "props/ScriptArgument.h"

#include <algorithm>

#include "editing/CommandDialogs.h"
#include "editing/OptionArguments.h"
#include "song/Event.h"
#include "song/Stream.h"

bool CCmdVelocityScale::Execute(CSelection* selection)
{
    return RunCommandDialog(kCommandId, *this, selection) && Do(selection);
}

bool CCmdVelocityScale::GetKspArguments(std::vector<std::string>& args)
{
    return ScriptArguments({&m_begin, &m_end, &m_percentages}, args);
}

bool CCmdVelocityScale::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    return BindOptionArguments(args, {&m_begin, &m_end, &m_percentages}, {3}, nullptr, error);
}

bool CCmdVelocityScale::Apply(CSelection* working)
{
    m_from = working->GetFrom();
    m_thru = working->GetThru();
    return working->ForEachEvent(this, false);
}

int CCmdVelocityScale::OnEvent(CSelection*, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    if (event.GetType() != CEvent::Note && event.GetType() != CEvent::Audio)
        return walkNext;
    // 64-bit products: begin and end reach 2^31, so the ramp must not wrap.
    const int64_t b = m_begin.m_value, e = m_end.m_value;
    // An empty range would divide by zero, so it takes half the difference. With begin 20, end 100
    // and a range of 0 to 960, an event at 240 gets 240 * 80 / 960 = 20, hence the value 40.
    const int64_t ramp = m_from == m_thru ? (e - b) / 2
                                          : (static_cast<int64_t>(event.GetTime()) - m_from) * (e - b) / (m_thru - m_from);
    int64_t velocity;
    if (m_percentages.m_value)
        velocity = event.GetVelocity() * (b == e ? b : b + ramp) / 100;
    else
        velocity = b == e ? b : b + ramp;
    // A velocity of 100 at 150 percent gives 150 and is stored as 127.
    event.SetVelocity(static_cast<int>(std::clamp<int64_t>(velocity, 0, 127)));
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}
