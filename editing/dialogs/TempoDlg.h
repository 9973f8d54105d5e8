// "Tempo": a tempo typed or tapped, changing the most recent change or inserting one at a time.
#pragma once

#include <cstdint>

#include "editing/TempoEdits.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropIntFix100.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CSeq;

class CTempoDlg : public CGenDialog {
public:
    enum { kTemplateId = 293, kTempoId = 1420, kTapId = 1421, kChangeId = 1422, kInsertId = 1423, kTimeId = 1019,
           kStretchAudioId = 1229 };
    enum ETempoType { typeChange = 0, typeInsert = 1 };

    explicit CTempoDlg(QWidget* parent = nullptr);

    // The milliseconds the taps read; a steady clock unless a test sets its own (null restores).
    using Clock = uint32_t (*)();
    static void SetClock(Clock clock);
    static uint32_t Now();

    CPropIntFix100 m_tempo{10000, kTempoMin, kTempoMax};
    CPropEnum<ETempoType> m_type{typeChange, typeChange, typeInsert};
    CPropTime m_time{0, 0, INT32_MAX};
    CPropBool m_stretchAudio{0};

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnTap();

    CTapTempo m_taps;
};

// The dialog at the song's Now time with the tempo in force there; on OK the change is made as
// one undo step ("Add Tempo" or "Modify Tempo") that every view of the song hears of, the one that
// ran the dialog too. False when cancelled or refused.
bool RunTempoDialog(CSeq* song, bool insert, QWidget* parent = nullptr);
