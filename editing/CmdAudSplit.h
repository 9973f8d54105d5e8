// Split of the selected audio events at one position (the audio view's Split command) or at two
// (its scissors tool): each cut leaves the left part at its index and appends the right part to
// the clip.
#pragma once

#include "editing/CmdAud.h"
#include "props/PropInt.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"

class CCmdAudSplitEvents : public CCmdAudBase, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_AUDIO_SPLIT;
    // How the dialog asks for the position: the audio view's time formats.
    enum EFormat { formatMeasures = 0, formatSmpte = 1, formatSamples = 2 };

    const char* GetName() override;
    int GetCommandId() override { return kCommandId; }
    // Asks for the position (the dialog installed for the command id) and cuts there; the
    // selection's thru sample then stops at the position.
    bool Execute(CSelection* selection) override;
    // One argument: the position as a song time (the song's Now without one).
    bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    // The scissors tool: cuts at both positions (in either order) and answers Do's result.
    bool SplitAt(CSelection* selection, int64_t p, int64_t q);
    // The audio view that runs the command proposes its Now sample and its time format; without
    // one the song's Now time is proposed in the program's time format.
    void ProposeFromAudioView(int64_t nowSample, int format);

    // What the dialog shows and edits: the position as a time, or as a sample in the samples
    // format; the prompt's string id.
    CPropTime m_time{0, 0, 2147483647};
    CPropInt m_sample{0, 0, 2147483647};
    int m_format = formatMeasures;
    bool m_fromAudioView = false;
    int m_promptId = 0;

private:
    int64_t m_a = 0;
    int64_t m_b = 0;
    int m_cuts = 0;
    int64_t m_viewNow = 0;
};
