// The application in-process with a private program-data folder, a MIDI file written by another
// program (python3-mido) opened through the real loader, and the track view frame of its song.
#pragma once

#include "app/MdiClient.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "support/TestPlayTransport.h"
#include "views/track/TrackViewFactory.h"
#include "views/track/TrackViewFrame.h"

#include <QMdiArea>

#include <optional>

class TrackViewFixture : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterTrackViewFactory(); }
    void TearDown() override
    {
        handed.reset();
        AppViewFixture::TearDown();
    }

    // The open song's transport offers that many audio inputs (as a device would).
    void OfferAudioInputs(int count)
    {
        transport.audioInputs = count;
        if (!handed)
            handed.emplace(*doc, transport);
    }

    // The reference files in the program-data folder; false without python3-mido.
    bool MakeReferenceFiles()
    {
        return !Run("/usr/bin/python3 " + hd::test::SourcePath("tests/data/smf/mido_reference.py") + " make " + home.Path() + " 2>/dev/null").empty();
    }

    CTrackViewFrame* OpenFrame(const std::string& path)
    {
        return OpenDocument(path) ? dynamic_cast<CTrackViewFrame*>(app->GetFrameOf(doc)) : nullptr;
    }

    static void Grab(QWidget* w, const char* name) { GrabTo(w, "views", name); }

    TestPlayTransport transport;
    std::optional<TestTransportScope> handed;
};
