// Fade/Envelope shapes the loudness of the selected audio along an envelope drawn in its dialog;
// Crossfade fades each overlapping pair of selected audio events into each other (the earlier out,
// the later in) over their overlap.
#pragma once

#include "editing/CmdAud.h"
#include "editing/FadeEnvelope.h"
#include "resources/CommandIds.h"

class CAudEvent;

#include <map>
#include <string>
#include <vector>

class CCmdAudFade : public CCmdAud {
public:
    static constexpr int kCommandId = ID_AUDIO_FADE;
    int GetCommandId() override { return kCommandId; }
    // The envelope from the remembered stock shape, the dialog (installed for the command id),
    // then the fade; Cancel does nothing.
    bool Execute(CSelection* selection) override;

    // What the dialog edits: the points and the stock shape chosen.
    std::vector<SEnvPoint>& Points() { return m_points; }
    int GetStockType() const { return m_type; }
    void SetStockType(int type) { m_type = type; }
    // The records the next Do applies (none: the audio is left as it is, as from a script).
    void SetRecords(std::vector<AudFadeParams> records) { m_records = std::move(records); }
    // "shape" a stock type (2..7), or "points" as "x:y x:y ..." (x ascending from 0 to 10000, y
    // 0..10000): the envelope the next Do applies.
    bool SetOption(const std::string& name, const std::string& value, std::string& error) override;

protected:
    bool ApplyToTrack(CSelection* working) override;
    // The records of the points (the crossfade also makes its mirrored fade in).
    virtual void MakeRecords();
    // Runs the dialog for the mode's command id, then remembers the chosen shape and makes the
    // records (false on Cancel, or with "Out of memory." shown).
    bool RunDialog(int commandId, bool crossfade, CSelection* selection);

    std::vector<SEnvPoint> m_points;
    int m_type = 2;
    std::vector<AudFadeParams> m_records;
};

class CCmdAudXFade : public CCmdAudFade {
public:
    static constexpr int kCommandId = ID_AUDIO_CROSSFADE;
    int GetCommandId() override { return kCommandId; }
    // As the fade, in crossfade mode; when no selected events overlap, warns (17258) and leaves
    // no undo step.
    bool Execute(CSelection* selection) override;
    // The fade out of the earlier events; the fade in of the later ones mirrors it.
    void SetRecords(std::vector<AudFadeParams> out, std::vector<AudFadeParams> in)
    {
        m_records = std::move(out);
        m_fadeIn = std::move(in);
    }
    bool FoundOverlap() const { return m_overlap; }
    void MakeRecords() override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

protected:
    bool ApplyToTrack(CSelection* working) override;

private:
    std::vector<AudFadeParams> m_fadeIn;
    // The song track of each gathered event: only events of one track fade into each other.
    std::map<const CAudEvent*, int> m_trackOf;
    bool m_overlap = false;
};
