/*
 * Supplies the menu text and tip for a command id. The switch is asked first and so wins over the
 * command table; an id without a case here, such as the kLabels ones, goes on to FindCommandInfo.
 * An id that neither knows gets two empty strings rather than null pointers.
 */
#include "views/audio/AudioViewCommands.h"

#include "resources/CommandTable.h"

SAudioCommandText AudioCommandText(int id)
{
    switch (id) {
    case AudioViewCommand::kSplitSelection: return {"Split Selection", "Split Selection\nSplit Select [C]"};
    case AudioViewCommand::kSnapZeroCrossing:
        return {"Snap to Zero Crossing", "Snap to digital audio zero crossing\nSnap to Zero Crossing"};
    case AudioViewCommand::kPickTracks: return {"Pick Tracks", "Pick Tracks\nPickTracks [T]"};
    case AudioViewCommand::kDisplayMbt: return {"Display M:B:T", "Display Meas:Beat:Tick\nDisplay M:B:T [M]"};
    case AudioViewCommand::kDisplaySmpte:
        return {"Display H:M:S:F", "Display Hours:Minutes:Seconds:Frames\nDisplay H:M:S:F [H]"};
    case AudioViewCommand::kDisplaySamples: return {"Display Samples", "Display Samples\nDisplay Samples [A]"};
    case AudioViewCommand::kAudioMeters: return {"Audio Meters", "Open the Audio Meters view\nAudio Meters view"};
    case AudioViewCommand::kShowVolumeEnvelopes:
        return {"Show Volume Envelopes", "Show the clips' volume envelopes\nShow Volume Envelopes"};
    case AudioViewCommand::kShowPanEnvelopes:
        return {"Show Pan Envelopes", "Show the clips' pan envelopes\nShow Pan Envelopes"};
    // The ampersand makes the t the entry's keyboard mnemonic when the text is shown in a Qt menu.
    case ID_AUDIO_SPLIT: return {"Spli&t...", ""};
    default: break;
    }
    const SCommandInfo* info = FindCommandInfo(id);
    return info ? SAudioCommandText{info->menuText, info->prompt} : SAudioCommandText{"", ""};
}
