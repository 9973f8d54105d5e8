// The Cut and Delete dialog: the kinds to remove, split audio events, and closing the hole with
// or without aligning it to measures.
#pragma once

#include "editing/dialogs/EditCopyDlg.h"
#include "ui/GenDialog.h"

struct CCmdCutOrDeleteProps;

class CEditCutDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 178,
        kDeleteHelpId = 538,
        kEvents = 1007,
        kTempo = 1008,
        kMeterKey = 1009,
        kMarkers = 1010,
        kSplitAudio = 1012,
        kDeleteHole = 1013,
        kAlign = 1014,
    };
    CEditCutDlg(CCmdCutOrDeleteProps& options, const SSelectionKinds& kinds, bool isCut, QWidget* parent);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void UpdateEnabling();

    SSelectionKinds m_kinds;
};
