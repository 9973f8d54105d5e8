// What all panels of the program share: the set of live panels, the one-time registrations, the
// fonts' metrics and the system colours measured while any panel lives, and the host settings
// every panel copies at construction.
#pragma once

#include <cstdint>

class CPanel;

// Called by the first panel's construction and the last panel's destruction; both answer success.
// Start-up registers the widget factories once per program run (retried after a failure) and
// measures the fonts and reads the colours whenever the first live panel appears.
bool PanelLibraryStartup();
bool PanelLibraryShutdown();
// The set of live panels.
void PanelLibraryAddLive(CPanel* panel);
void PanelLibraryRemoveLive(CPanel* panel);
int GetLivePanelCount();
// In the order the panels went live; null past the end.
CPanel* GetLivePanelAt(int index);

enum EPanelSysColor : int { kPanelBtnHighlight = 0, kPanelBtnFace = 1, kPanelBtnText = 2, kPanelBtnShadow = 3 };
// The colours read when the library started (the metrics' current ones while none is live).
uint32_t GetPanelSysColor(int which);
// The bold panel font's average character width and line height, measured at start-up.
int GetPanelAvgCharWidth();
int GetPanelLineHeight();
// Whether the fonts and colours are made (a panel is live).
bool PanelLibraryHasResources();

// How often the one-time registrations and the per-first-panel start-up ran; for tests.
struct SPanelLibraryCounts {
    int registrations = 0;
    int startups = 0;
    int shutdowns = 0;
};
SPanelLibraryCounts GetPanelLibraryCounts();
// Makes the next first panel register again, as at program start (tests; no panel may be live).
void ResetPanelLibraryForTest();

// The host settings the last constructed panel copied.
void SetPanelLibrarySettings(int maxUndoSteps, int baseOctave, int showsBitmaps);
int GetPanelMaxUndoSteps();
int GetPanelBaseOctave();
int GetPanelShowsBitmaps();
