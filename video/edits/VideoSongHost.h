// The video engine as the song model's video host: the project file's video chunk through the
// video tracks, the song's end counting its video. Installed by the video view's library as the
// program starts (and by tests); once installed it stays.
#pragma once

void InstallVideoSongHost();
