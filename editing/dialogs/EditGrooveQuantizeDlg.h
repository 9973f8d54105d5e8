// The Groove Quantize page: the groove file and pattern (or the clipboard), the window and what
// happens outside it, and the three strengths as sliders with their edits.
#pragma once

#include "ui/GenPropertyPage.h"

class QComboBox;
class QSlider;

class CEditGrooveQuantizeDlg : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 343;
    enum EIds {
        kFileId = 1489, kBrowseId = 1490, kPatternId = 1491, kResolutionId = 1492, kSensitivityId = 1493,
        kOutsideId = 1494, kTimeSliderId = 1495, kTimeId = 1496, kDurationSliderId = 1497, kDurationId = 1498,
        kVelocitySliderId = 1499, kVelocityId = 1500, kDefineId = 1501, kOnlyNotesId = 1483, kStretchId = 1484
    };

    explicit CEditGrooveQuantizeDlg(bool canAudition);

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // Refills the file list (the clipboard first when it holds a groove, then the groove folder's
    // files) and the pattern list; with reselect the chosen names are selected again.
    void RefreshLists(bool reselect);
    // The pattern the combos name, read at the active song's timebase, into the current slot.
    void LoadCurrentPattern();
    // Takes the chosen pattern's stored settings into the options and controls.
    void ApplyStoredSettings();
    // Runs Define Groove over the current pattern; the test hook replaces the modal run.
    void Define();
    static void SetDefineRunner(bool (*run)(class CGrooveDefineDlg& dialog));

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillPatterns();
    void SyncSliders();
    void UpdateButtons();
    bool IsClipboardChosen() const;

    bool m_canAudition;
    QComboBox* m_file = nullptr;
    QComboBox* m_pattern = nullptr;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_outside = nullptr;
    QSlider* m_sliders[3] = {};
};
