// The application's eleven user folders (songs, templates, KSP, layouts, audio, video,
// system-exclusive banks, play lists, grooves, panels, help), made on first use with their parents.
#pragma once

class CUserPath;

// The folder of a value name ("SqpFolder", "LayoutFolder", ...); null for an unknown name.
CUserPath* GetAppUserFolder(const char* valueName);
// Reads every folder from the settings again (tests that change them).
void ReloadAppUserFolders();
// Points the audio store at the audio folder ("WavFileFolder") the settings name now, so that
// what is recorded or imported next goes there.
void UseAudioFolderSetting();
