// Which store files projects still need: the names a project file's archive chunk lists, the
// files a song in memory uses, and the Clean Audio Disk scan that offers the rest for deletion.
#pragma once

#include <string>
#include <vector>

class CFile;
class CSeq;

// The audio files a native project file names, lower-cased, appended to names; a song-file
// status: success (an older-version file names none), sfsBadFormat for no project file,
// sfsReadError for a damaged one.
int ListProjectAudioFiles(CFile& file, std::vector<std::string>& names, bool secondNames = false);
// The same for a project file by path (sfsCannotOpen when it cannot be opened).
int ReadAudioFileRefs(const std::string& path, std::vector<std::string>& names);
// The store files the song's clips use, lower-cased (an open song counts even when unsaved), or
// as the song's project file names them when asNamed.
void ListSongAudioFiles(CSeq& song, std::vector<std::string>& names, bool asNamed = false);

// Where Clean Audio Disk looks for projects: the home folder, then the mount points of the local
// disks, in that order ("DriveScanStart" indexes this list).
std::vector<std::string> AudioScanRoots();

struct SAudioDiskScan {
    std::vector<std::string> unused;   // store files no project names, sorted
    std::vector<std::string> unreadable; // project files that could not be read
    int projects = 0;                 // project and template files read
};

// Reads every project (".sqp") and template (".tpl") file under the roots from index first on,
// and lists the store files of the audio folder that none of them and none of alsoUsed names
// (compared without regard to case, which errs on keeping). After any project cannot be read the
// list stays empty: its audio would be offered for deletion otherwise.
SAudioDiskScan FindUnusedAudioFiles(const std::vector<std::string>& roots, int first, const std::string& folder,
                                    const std::vector<std::string>& alsoUsed);
// Deletes one file the scan listed: only a store file directly in the audio folder.
bool DeleteUnusedAudioFile(const std::string& folder, const std::string& path);
