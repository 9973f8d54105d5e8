#include "editing/CmdTranspose.h"
#include "props/ScriptArgument.h"

#include "editing/CommandDialogs.h"
#include "editing/OptionArguments.h"
#include "editing/StretchAudioEvent.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/PitchStr.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"

namespace {

// Whether a clip of the selection holds an audio event.
bool SelectionHasAudio(CSelection* selection)
{
    auto* clips = dynamic_cast<CTrkEvtSelection*>(selection);
    for (int i = 0; clips && i < clips->GetStreamCount(); ++i)
        if (clips->GetStreamAt(i)->GetAudioEventCount() > 0)
            return true;
    return false;
}

} // namespace

int CCmdTranspose::FoldKey(int key)
{
    if (key < 0)
        return 11 - (-key - 1) % 12;
    if (key > 127)
        return (key + 4) % 12 + 116;
    return key;
}

bool CCmdTranspose::Execute(CSelection* selection)
{
    const bool audio = SelectionHasAudio(selection);
    if (audio)
        m_diatonic.m_value = 0;
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    if (audio)
        m_diatonic.m_value = 0;
    return Do(selection);
}

bool CCmdTranspose::GetKspArguments(std::vector<std::string>& args)
{
    return ScriptArguments({&m_amount, &m_diatonic, &m_transposeAudio}, args);
}

bool CCmdTranspose::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    m_transposeAudio.m_value = 0;
    return BindOptionArguments(args, {&m_amount, &m_diatonic, &m_transposeAudio}, {2, 3}, nullptr, error);
}

bool CCmdTranspose::Apply(CSelection* working)
{
    m_song = working->GetSong();
    if (SelectionHasAudio(working))
        m_diatonic.m_value = 0;
    CAudioStretchBatch batch(working, m_transposeAudio.m_value && !m_diatonic.m_value);
    return working->ForEachEvent(this, false);
}

int CCmdTranspose::OnEvent(CSelection* selection, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    const int type = event.GetType();
    if (type == CEvent::Audio) {
        if (!m_transposeAudio.m_value || m_diatonic.m_value)
            return walkNext;
        return StretchAudioEventHook(clip, index, selection, 1.0, m_amount.m_value) ? walkNext : walkStop;
    }
    if (type != CEvent::Note && type != CEvent::KeyAft)
        return walkNext;
    const int amount = m_amount.m_value;
    int key;
    if (m_diatonic.m_value) {
        const CMeterKeyMap* meters = m_song->GetMeterKeyMap();
        const int keySig = meters->GetEntry(meters->IndexAtTick(event.GetTime())).key;
        uint16_t diatonic = CPitchStr::PitchToDiatonic(
            event.GetKey(), keySig, static_cast<IDiatonicString::EnharmonicSpelling>(event.GetSpelling()));
        // The step is a signed byte: B# of the lowest octave is step -1.
        int step = static_cast<int8_t>(diatonic & 0xFF) + amount;
        // Below the lowest octave: the same scale degree in the lowest octave.
        if (step < -1)
            step = 5 - (-step - 2) % 7;
        // The step travels as a signed byte: steps beyond it go down by octaves first, so that a
        // large transposition folds into the top octave instead of wrapping to a low key.
        int octaves = 0;
        for (; step > 120; step -= 7)
            ++octaves;
        key = CPitchStr::DiatonicToPitch(static_cast<uint16_t>(0x8000 | (step & 0xFF)), keySig) + 12 * octaves;
    } else {
        key = event.GetKey() + amount;
    }
    // The spelling is reset: both top bits cleared.
    event.SetData1(FoldKey(key));
    event.SetData2(event.GetData2());
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}
