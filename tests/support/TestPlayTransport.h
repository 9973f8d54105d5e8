// A play transport a test hands a document (or a view host) where it checks what a view does
// while the song plays or records: it reports the state the test sets, offers the audio inputs it
// is given ("Input 1", ... as a device without names of its own), and keeps every event and
// media command line sent at once. TestTransportScope hands it to a document for the scope's life and gives back the
// services the document had.
#pragma once

#include "document/DocServices.h"
#include "document/TunemillDoc.h"
#include "song/Event.h"

#include <string>
#include <utility>
#include <vector>

class TestPlayTransport : public IPlayTransport {
public:
    bool IsRunning() const override { return running; }
    bool IsRecording() const override { return recording; }
    CSeq* GetPlaySong() const override { return playSong; }
    int GetAudioInputCount() const override { return audioInputs; }
    std::string GetAudioInputDescription(int input) const override
    {
        return input >= 0 && input < audioInputs ? "Input " + std::to_string(input + 1) : std::string();
    }
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override { sent.emplace_back(track, event); }
    void SendMciString(const char* command) override { mci.emplace_back(command ? command : ""); }

    bool running = false;
    bool recording = false;
    CSeq* playSong = nullptr;
    int audioInputs = 0;
    std::vector<std::pair<const CTrack*, CEvent>> sent;
    std::vector<std::string> mci;
};

class TestTransportScope {
public:
    TestTransportScope(CTunemillDoc& doc, IPlayTransport& transport)
        : m_doc(doc), m_before(doc.GetServices()), m_services(transport)
    {
        m_doc.SetServices(m_services);
    }
    ~TestTransportScope() { m_doc.SetServices(m_before); }
    TestTransportScope(const TestTransportScope&) = delete;
    TestTransportScope& operator=(const TestTransportScope&) = delete;

private:
    CTunemillDoc& m_doc;
    CDocServices& m_before;
    CDocServices m_services;
};
