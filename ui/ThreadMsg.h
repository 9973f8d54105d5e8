// A named message that another thread (MIDI input) posts to the user-interface thread, where the
// one object registered under that name handles it. Names map to registered event types, so two
// objects of one name share a number and the first one made receives it.
#pragma once

#include <cstdint>
#include <string>

class QEvent;
class QThread;

class CThreadMsg {
public:
    explicit CThreadMsg(const char* name);
    virtual ~CThreadMsg();
    CThreadMsg(const CThreadMsg&) = delete;
    CThreadMsg& operator=(const CThreadMsg&) = delete;

    virtual void OnMessage(uintptr_t wParam, intptr_t lParam) = 0;

    // Posts to the thread that made this object; any thread may call it.
    bool Post(uintptr_t wParam, intptr_t lParam);
    int GetMessage() const { return m_message; }

private:
    int m_message;
    QThread* m_thread;
};

// Handles a posted thread message on the current thread; false for any other event and for a
// number no object holds.
bool DispatchThreadMsg(QEvent* event);
// The event type registered for a name (the same number every time).
int RegisterThreadMessage(const char* name);
