// The process-wide switch for gradient backgrounds, read by the drawing helpers.
#pragma once

// On by default; the application sets it from its "GradientBackgrounds" option.
bool GetGradientBackgrounds();
void SetGradientBackgrounds(bool on);
