// "WidgetAssign": a widget's track (1..256) or output port changed from use mode, without the
// rest of its properties.
#pragma once

class CPanel;
class CWidget;
class QWidget;

enum : int {
    kAssignLabelId = 9053, kAssignTrackId = 9164, kAssignPortId = 9163,
    kStrAssignTrackLabel = 29164, kStrAssignPortLabel = 29165, kStrAssignTrackRange = 29174,
    kStrAssignPortRange = 29175,
};

// True when the widget's track or port changed.
bool AssignPanelWidget(QWidget* parent, CPanel* panel, CWidget* widget);
