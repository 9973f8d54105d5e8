// "Widget Properties": everything a widget is (style, label, alias, flags, its track or port,
// place and size, range, initial value, spring) and its two actions, applied as one undo step.
#pragma once

class CPanel;
class CPanelUndoHistory;
class CWidget;
class QWidget;

enum : int {
    kPropStyle = 9043, kPropLabel = 9006, kPropAlias = 9044, kPropBorder = 9016, kPropShowLabel = 9017,
    kPropShowValue = 9018, kPropTrackRadio = 9112, kPropPortRadio = 9113, kPropTrack = 9164, kPropPort = 9163,
    kPropX = 9009, kPropY = 9010, kPropWidth = 9011, kPropHeight = 9012, kPropMin = 9013, kPropMax = 9014,
    kPropInitial = 9015, kPropSpring = 9019,
    kStrInitialOutsideRange = 29237, kStrNeedsTrack = 29173, kStrErrorCaption = 29172,
};

// True when the widget was changed; the change is one step pushed on history (when given).
bool EditPanelWidgetProperties(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, CWidget* widget);
