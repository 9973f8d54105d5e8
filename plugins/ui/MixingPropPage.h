// The plug-in dialog's Mixing tab for audio effects: how the processed audio is mixed back (in
// place mono to mono, in place to stereo output tracks, or a send submix with its return track)
// and whether the original data is kept, which in-place mono processing never does.
#pragma once

#include "plugins/AudAMFilter.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "ui/GenPropertyPage.h"

class CSeq;
class QComboBox;

// How an offline audio effect mixes its result back.
struct MixingTabProps {
    CPropEnum<EAMFilterMixMode> mixMode{mixInPlaceMono, 0, 2};
    CPropInt returnTrack{0, INT32_MIN, INT32_MAX};
    CPropBool keepOriginal{0};
};

class CMixingPropPage : public CGenPropertyPage {
public:
    enum EIds {
        kTemplateId = 135,
        kMonoId = 1453,
        kStereoId = 1454,
        kSendId = 1455,
        kReturnLabelId = 1456,
        kKeepId = 1457,
        kReturnComboId = 1021,
    };

    // song: the active song whose tracks the return-track lines name (may be null).
    CMixingPropPage(MixingTabProps& props, CSeq* song);

    // Reads the controls into the properties (the return track is the combo's line); false when
    // the page was never shown.
    bool Apply();
    bool OnApply() override { return Apply(); }
    bool OnKillActive() override { return Apply(); }
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // The lowest track i (0 to 254) such that neither track i nor track i + 1 has clips; -1 when
    // there is none.
    static int DefaultReturnTrack(CSeq* song);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void FillReturnTracks();
    void UpdateControls();

    MixingTabProps& m_props;
    CSeq* m_song;
    QComboBox* m_pReturn = nullptr;
};
