// The look every dialog shares: a face-coloured background ending in a gradient band, and header
// bars made of a text and the etched line after it.
#pragma once

#include "platform/ui/DC.h"

class QWidget;

// Turns each text followed by an etched line into one dark header bar (id -2, bold font).
void ApplyDialogLook(QWidget* dialog);
// Makes the header bars' brush again in the current button-text colour.
void UpdateHeaderBrush();
// Paints the dialog's background; always true.
bool EraseDialogBackground(CDC& dc, QWidget* window);
// Colours of a control: header bars get light text on the dark brush. True when it applied.
bool CtlColorDialogLook(QWidget* control);

constexpr int kHeaderBarId = -2;
