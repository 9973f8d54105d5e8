// The marker dialog the program installs for the rulers (CTimeRulerView::SetMarkerDialog), run
// for any ruler that edits a marker: false without one or on Cancel.
#pragma once

class CMarker;
class CSeq;
class QWidget;

bool RunMarkerDialogHook(CSeq* song, CMarker& marker, QWidget* parent);
