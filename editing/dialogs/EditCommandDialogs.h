// Installs the option dialogs of the transform and track commands, so that their interactive runs
// show them (editing/CommandDialogs.h). The application calls it once at start-up.
#pragma once

void InstallEditCommandDialogs();
