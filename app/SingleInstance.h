// One running program per user: the first start listens on a local socket in a folder only its
// user may enter; a later start hands its file to the first one and ends.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class QLocalServer;

class CSingleInstance : public QObject {
public:
    // The folder of the socket ($XDG_RUNTIME_DIR/hearthdesk, mode 0700); "" when it cannot be
    // made safe (not ours, or other users may enter it).
    static std::string SocketFolder();
    // Whether the peer of a connected local socket runs as this program's user (SO_PEERCRED).
    static bool PeerIsThisUser(intptr_t fd);

    // True when another instance took the request (this one should end).
    bool ForwardToRunning(const std::string& fileName);
    // Starts listening (at the path, "" for the usual one in SocketFolder); each file another
    // start forwards goes to onOpen ("" for none). Another user's connection is closed unread.
    bool Listen(std::function<void(const std::string&)> onOpen, const std::string& path = std::string());

private:
    QLocalServer* m_server = nullptr;
    std::function<void(const std::string&)> m_onOpen;
};
