// What the play list asks of the application: songs opened plainly and closed without a
// question, the one-project mode suspended, the songs folder.
#pragma once

#include "views/base/PlayListLink.h"

class CTunemillApp;

class CAppPlayListHost final : public IPlayListAppHost {
public:
    explicit CAppPlayListHost(CTunemillApp& app) : m_app(app) {}

    CTunemillDoc* OpenSongPlain(const std::string& path) override;
    CTunemillDoc* FindOpenSong(const std::string& path) override;
    void CloseSong(CTunemillDoc* doc) override;
    void SuspendSingleDocMode(bool suspend) override;
    CUserPath* GetSongsFolder() override;

private:
    CTunemillApp& m_app;
};
