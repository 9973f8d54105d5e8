// Split: cuts the selected clips at a time, repeatedly every N measures, at every marker, or where
// the music falls silent for a number of measures. A cut clip keeps what lies before the cut and
// gets its own storage (its linked siblings stay whole); the part after goes to a new clip.
#pragma once

#include <cstdint>

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"

class CSeq;

class CCmdSplitClips : public CCommand, IForEachStream {
public:
    enum ESplitType { splitAtTime = 0, splitRepeatedly = 1, splitAtMarkers = 2, splitWhenSilent = 3 };

    // The choices the Split Clips dialog shows, kept for the program run.
    struct Props {
        CPropEnum<ESplitType> kind{0, 0, 3};
        CPropTime time{0, 0, 2147483647};
        CPropInt startMeasure{1, 1, 2147483647};
        CPropInt everyMeasures{8, 1, 2147483647};
        CPropInt silenceMeasures{1, 1, 2147483647};
    };
    static Props& GetOptions();

    static constexpr int kCommandId = ID_CLIPS_SPLIT;
    const char* GetName() override;
    int GetCommandId() override { return kCommandId; }
    // Shows the dialog (the split time set to Now first); Cancel changes nothing.
    bool Execute(CSelection* selection) override;
    bool Apply(CSelection* working) override;

    // The Split Clips dialog, installed by the application; false for Cancel. Without one the
    // remembered choices are taken as they are.
    using DialogHook = bool (*)(Props& options, CSeq* song);
    static void SetDialogHook(DialogHook hook);

private:
    int OnStream(CSelection* selection, CStream* clip) override;
    int SplitAt(CStream* clip, int32_t time);
    int SplitWhenSilent(CSelection* selection, CStream* clip);
    bool CutBefore(CStream* clip, int index);

    ESplitType m_kind = splitAtTime;
    int32_t m_time = 0;
    int64_t m_silence = 1; // measures of silence that split, as the options stood when the pass began
};
