// What the groove dialogs tell the user about groove files: the pending read or write error, and
// the question before a file of a newer version is rewritten.
#pragma once

#include <string>

#include "editing/GrooveFile.h"

class QWidget;

// Shows the pending groove error's warning, if any, and resets it.
void ReportGrooveError();
// "The file '...' was created by a newer version ...": OK rewrites it in this version.
GrooveConfirmNewer AskBeforeRewritingNewer(QWidget* parent);
