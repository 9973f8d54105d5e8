// What a document is handed when it is made: the services of the program it lives in, one object
// made by the application's interfaces and shared by every document. Views and commands ask their
// document for these rather than a process-wide slot. A document made without one (a tool, a test
// of the model) has the services of a program without an engine.
#pragma once

#include "document/PlayTransport.h"

class CDocServices {
public:
    explicit CDocServices(IPlayTransport& transport) : m_transport(&transport) {}

    IPlayTransport& Transport() const { return *m_transport; }

    // The services of a program without an engine.
    static CDocServices& None();

private:
    IPlayTransport* m_transport;
};
