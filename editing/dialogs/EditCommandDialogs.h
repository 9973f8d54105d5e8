// Installs the option dialogs of the transform and track commands and the bank/patch chooser of
// Insert Bank/Patch Change, so that their interactive runs
// show them (editing/CommandDialogs.h). The application calls it once at start-up.
#pragma once

void InstallEditCommandDialogs();
