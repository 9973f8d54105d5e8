// Insert > Series of Tempos: the tempo changes of a time range are replaced by a straight series
// from a begin to an end tempo in steps, and the end tempo holds after the range.
#pragma once

#include "editing/Command.h"
#include "props/PropBool.h"
#include "props/PropIntFix100.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"

class CTempoMap;

class CCmdInsertTempos : public CCommand {
public:
    static constexpr int kCommandId = ID_INSERT_TEMPOS;
    // "Draw Tempos"
    static constexpr int kNameId = 16543;

    const char* GetName() override;
    int GetCommandId() override { return kCommandId; }
    // From and thru from the selection, then the dialog.
    bool Execute(CSelection* selection) override;
    bool SetOption(const std::string& name, const std::string& value, std::string& error) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    // The series on a map (tempos in hundredths of BPM); false when an entry could not be added.
    static bool InsertSeries(CTempoMap& map, int from, int thru, int begin, int end, int step);

    CPropTime m_from{0, 0, INT32_MAX};
    CPropTime m_thru{0, 0, INT32_MAX};
    CPropIntFix100 m_begin{10000, 800, 25000};
    CPropIntFix100 m_end{10000, 800, 25000};
    CPropIntFix100 m_step{100, 1, 100};
    // Audio follows tempo edits only through a stretch no audio engine here offers; the dialog
    // hides the choice.
    CPropBool m_stretchAudio{1};
};
