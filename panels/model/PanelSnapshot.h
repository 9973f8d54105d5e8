// The snapshot: every widget's current value written into its track at one time.
#pragma once

#include <cstdint>

class CPanel;
class CSeq;

// Into song (the working copy of the command), through every widget of the panel from the root.
void WritePanelSnapshot(CPanel* panel, CSeq* song, int32_t time);
