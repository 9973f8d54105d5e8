// "Clone": whether the current track's events and properties go to the clone, and the one-based
// track they go to. The properties belong to the caller.
#pragma once

#include "ui/GenDialog.h"

class CProperty;

class CCloneDlg : public CGenDialog {
public:
    enum { kTemplateId = 235, kEventsId = 1007, kPropertiesId = 1192, kToTrackId = 1021 };
    // props: events (CPropBool), properties (CPropBool), destination (CPropInt 1..256).
    CCloneDlg(CProperty* const props[3], QWidget* parent = nullptr);
};

// The clone command's run: the dialog on the document's proposal, then the clone; false when
// cancelled or nothing was cloned.
class ISongDocument;
bool RunCloneTrackDialog(ISongDocument* document, QWidget* parent);
