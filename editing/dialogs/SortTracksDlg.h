// The Sort Tracks dialog: the key and the order, kept for the whole run.
#pragma once

#include "editing/SortTracks.h"
#include "ui/GenDialog.h"
#include "props/PropEnum.h"

class CSortTracksDlg : public CGenDialog {
public:
    enum { kTemplateId = 300, kNameId = 1044, kMutedId = 1434, kArchivedId = 1435, kSelectedId = 1436,
           kSizeId = 1187, kPortId = 1425, kChannelId = 1197, kDescendingId = 1437, kAscendingId = 1438 };

    CSortTracksDlg(CPropEnum<ESortBy>& sortBy, CPropEnum<ESortOrder>& order, QWidget* parent = nullptr);
};
