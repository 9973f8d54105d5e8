// The program's service for other programs of the same user: a local socket named "WINTUNE" in
// the single-instance socket's folder (0700), every peer's user checked, and a line protocol
// (docs/server.md) of the "System" topic: requests of the program's state and KSP text run on the
// active song. Everything runs on the user-interface thread, so a client is answered while a
// program waits in a box (as busy) and a half-sent request holds up no other client.
#pragma once

#include <QObject>

#include <cstddef>
#include <string>

class QLocalServer;

// What the service asks of the program.
class IDdeHost {
public:
    virtual ~IDdeHost() = default;
    virtual bool IsKspRunning() = 0;
    virtual bool IsTransportRunning() = 0;
    virtual bool HasActiveSong() = 0;
    // Runs the text on the active song (KspEvaluate): 1 when it ran, 0 when another run was
    // active; out takes the result text.
    virtual int Evaluate(const std::string& text, char* out, size_t outLength) = 0;
};

class CDdeServer : public QObject {
public:
    static constexpr size_t kMaxLine = 64 * 1024;
    static constexpr size_t kMaxText = 1024 * 1024;
    static constexpr int kIdleMs = 30 * 1000;
    static constexpr size_t kReturnMessageSize = 64;

    explicit CDdeServer(IDdeHost& host, QObject* parent = nullptr);
    ~CDdeServer() override;

    // The service's socket: "WINTUNE" in CSingleInstance::SocketFolder() ("" when that folder is
    // not safe).
    static std::string ServicePath();
    // Listens at the path. A socket nobody answers (a program that died) is replaced; one that
    // answers is left to its owner and the start fails.
    bool Start(const std::string& path);
    void Stop();
    bool IsListening() const;
    std::string Path() const { return m_path; }

    const std::string& ReturnMessage() const { return m_returnMessage; }
    // The answer to a REQUEST's item (compared without regard to case); false for none.
    bool Request(const std::string& item, std::string& answer) const;
    // An execute's answer: "NOTPROCESSED", "BUSY" or "ACK".
    const char* Execute(const std::string& text);
    // Connections open now (tests).
    int ConnectionCount() const { return m_connections; }
    // How long a connection may stay silent before it is closed (tests shorten it).
    void SetIdleTimeout(int ms) { m_idleMs = ms; }

private:
    friend class CDdeConnection;

    IDdeHost& m_host;
    QLocalServer* m_server = nullptr;
    std::string m_path;
    std::string m_returnMessage;
    int m_connections = 0;
    int m_idleMs = kIdleMs;
};
