// "Fit to Time": the new end of the selected range, and whether the tempo map or the event times
// change. It shows times in its own format (SMPTE or measures), remembered between uses.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropTime.h"

class CSelection;

class CFitToTimeDlg : public CGenDialog {
public:
    enum EFit { fitTempoMap = 0, fitEventTimes = 1 };
    enum {
        kTemplateId = 244,
        kFromTextId = 1200,
        kThruTextId = 1201,
        kNewThruId = 1226,
        kTempoMapId = 1227,
        kEventTimesId = 1228,
        kStretchAudioId = 1229,
        kFormatId = 466,
    };

    explicit CFitToTimeDlg(CSelection* selection, QWidget* parent = nullptr);
    ~CFitToTimeDlg() override;

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // 1: SMPTE, 0: measures; the format the next dialog opens with.
    static int GetRememberedFormat();

    CPropTime m_newThru{0, 0, INT32_MAX};
    CPropEnum<EFit> m_fit{fitEventTimes, fitTempoMap, fitEventTimes};
    CPropBool m_stretchAudio{0};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowRange();
    void SetFormat(int format);

    CSelection* m_selection;
    int m_format;
    int m_savedDisplay;
};
