// The engine's project notification: told the path of the project the program works on when a
// song is made and when a project becomes the active one. The engine has none of its own; a
// component that keeps something per project installs one on the engine's audio transport
// (CAudTransport::SetProjectAdvise).
#pragma once

class IAudProjectAdvise {
public:
    virtual ~IAudProjectAdvise() = default;
    // path: the project's file ("" for a song not saved yet).
    virtual void OnProjectChanged(const char* path) = 0;
};
