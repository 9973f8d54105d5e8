/*
 * Serves a line-based request and execute protocol on a local socket to programs of the same user.
 * Start claims the path and makes a CDdeConnection for each accepted client; the connection takes
 * a topic line, then passes items and texts to the server, which answers from its host. The text
 * of an EXECUTE follows its line as a counted block, so the reader switches between lines and raw
 * bytes by m_textLeft. The return message is kept once in the server and shared by its clients.
 */
#include "app/DdeServer.h"

#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {

// Must name the same items that Request answers. The separating tabs pass through EscapeData
// unchanged.
constexpr char kItems[] = "Topics\tSysItems\tFormats\tTopicItemList\tPlaying\tReturnMessage\tStatus";

bool SameText(const std::string& a, const char* b)
{
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A data line holds no line end: backslash, CR and LF are written as \\, \r and \n.
std::string EscapeData(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

} // namespace

// One client: its topic line, then requests and executes until it leaves, idles 30 s or breaks
// the protocol. The object outlives a nested event loop inside an execute (a KSP box): it is
// deleted only once no handler of it is running.
class CDdeConnection : public QObject {
public:
    CDdeConnection(CDdeServer& server, QLocalSocket* socket) : QObject(&server), m_server(server), m_socket(socket)
    {
        ++m_server.m_connections;
        // Takes the socket away from the QLocalServer that made it, which would otherwise delete
        // it as a child when Stop deletes that server.
        socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(m_server.m_idleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { Close(); });
        connect(socket, &QLocalSocket::readyRead, this, [this] { OnData(); });
        connect(socket, &QLocalSocket::disconnected, this, [this] { Close(); });
        m_idle.start();
    }
    ~CDdeConnection() override { --m_server.m_connections; }

private:
    void Close()
    {
        // Marked before the test, so a close that arrives while a handler runs is not lost: Refuse
        // inside Serve gets no further than this mark, and OnData calls Close again once m_running
        // is off.
        m_closed = true;
        if (m_running || m_ending)
            return;   // a running handler ends it on its way out
        m_ending = true;
        m_idle.stop();
        // Cut first, as disconnecting can raise the disconnected signal and enter Close again.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->disconnectFromServer();
        // Deferred, because this may be running inside a signal of the socket or the timer, both
        // of which die with this object.
        deleteLater();
    }
    void Answer(const std::string& line)
    {
        m_socket->write(line.data(), qint64(line.size()));
        m_socket->write("\n", 1);
        // Sends the answer now, since the next command in the buffer may be an execute that takes
        // long.
        m_socket->flush();
    }
    // Answers and ends the connection: the rest of its bytes cannot be read in step.
    void Refuse(const char* answer)
    {
        Answer(answer);
        m_socket->disconnectFromServer();
        Close();
    }
    void OnData()
    {
        if (m_running || m_closed)
            return;   // read once the execute running now has answered
        m_idle.start();
        m_running = true;
        Serve();
        m_running = false;
        if (m_closed)
            Close();
    }
    void Serve()
    {
        // Goes on until the buffered bytes are used up: readyRead is not raised again for data
        // that has already arrived, so several commands sent together must be served in one pass.
        for (;;) {
            if (m_closed)
                return;
            if (m_textLeft > 0) {
                // May return less than asked for. A text of 10 bytes arriving as 6 and 4 leaves
                // m_textLeft at 4 and waits; the next call brings it to 0 and the text is
                // executed.
                const QByteArray part = m_socket->read(qint64(m_textLeft));
                m_text.append(part.constData(), size_t(part.size()));
                m_textLeft -= size_t(part.size());
                if (m_textLeft > 0)
                    return;
                Answer(m_server.Execute(m_text));
                m_text.clear();
                continue;
            }
            // An unfinished line waits for more data, but only up to kMaxLine bytes, so a client
            // that sends no line end cannot make the buffer grow without limit.
            if (!m_socket->canReadLine()) {
                if (size_t(m_socket->bytesAvailable()) > CDdeServer::kMaxLine)
                    Refuse("NOTPROCESSED");
                return;
            }
            // The 2 extra bytes leave room for CR and LF after kMaxLine characters. A line that
            // does not fit comes back without its LF and is refused.
            QByteArray raw = m_socket->readLine(qint64(CDdeServer::kMaxLine) + 2);
            if (!raw.endsWith('\n')) {
                Refuse("NOTPROCESSED");
                return;
            }
            raw.chop(1);
            if (raw.endsWith('\r'))
                raw.chop(1);
            Line(raw.toStdString());
        }
    }
    void Line(const std::string& line)
    {
        if (!m_topic) {
            // DDE compares topic names without regard to case.
            if (!SameText(line, "System")) {
                Refuse("REFUSED");
                return;
            }
            m_topic = true;
            Answer("ACK");
            return;
        }
        // Without a space the whole line is the verb, so a bare REQUEST asks for an empty item and
        // gets NODATA.
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "REQUEST") {
            std::string answer;
            Answer(m_server.Request(rest, answer) ? "DATA " + EscapeData(answer) : std::string("NODATA"));
            return;
        }
        if (verb == "EXECUTE") {
            char* end = nullptr;
            // For "12x" strtoull stops at the x and the test of *end refuses it. It would accept a
            // minus sign and wrap the value round, hence the test of the first character.
            const unsigned long long length = rest.empty() ? 0 : std::strtoull(rest.c_str(), &end, 10);
            if (rest.empty() || *end != '\0' || rest[0] == '-' || length > CDdeServer::kMaxText) {
                Refuse("NOTPROCESSED");
                return;
            }
            m_textLeft = size_t(length);
            // An empty text has no bytes to wait for, and Serve executes only after reading some,
            // so it is run here.
            if (m_textLeft == 0)
                Answer(m_server.Execute(std::string()));
            return;
        }
        // Pokes, advises and anything else.
        Answer("NOTPROCESSED");
    }

    CDdeServer& m_server;
    QLocalSocket* m_socket;
    QTimer m_idle;
    bool m_topic = false;
    bool m_running = false;
    bool m_closed = false;
    bool m_ending = false;
    size_t m_textLeft = 0;
    std::string m_text;
};

CDdeServer::CDdeServer(IDdeHost& host, QObject* parent) : QObject(parent), m_host(host) {}

CDdeServer::~CDdeServer()
{
    // Ends listening first, so no new connection can join while the existing ones are deleted.
    Stop();
    // Connections count themselves out of this server: they go while it is still whole, not as
    // QObject's children after its members are gone.
    qDeleteAll(findChildren<CDdeConnection*>(Qt::FindDirectChildrenOnly));
}

std::string CDdeServer::ServicePath()
{
    const std::string folder = CSingleInstance::SocketFolder();
    return folder.empty() ? std::string() : folder + "/WINTUNE";
}

bool CDdeServer::Start(const std::string& path)
{
    Stop();
    if (path.empty())
        return false;
    {
        // A live socket belongs to another program of this user.
        QLocalSocket probe;
        probe.connectToServer(QString::fromStdString(path));
        if (probe.waitForConnected(500))
            return false;
    }
    // Without an answer within 500 ms the path counts as left behind by a program that has ended;
    // on Unix, listen fails while such a socket file exists.
    QLocalServer::removeServer(QString::fromStdString(path));
    m_server = new QLocalServer(this);
    // Has to precede listen, which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(QString::fromStdString(path))) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Another user's connection is closed unanswered.
            if (!CSingleInstance::PeerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // No pointer is kept: the connection is a child of this server and deletes itself when
            // it ends.
            new CDdeConnection(*this, socket);
        }
    });
    return true;
}

void CDdeServer::Stop()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
    QLocalServer::removeServer(QString::fromStdString(m_path));
    m_path.clear();
}

bool CDdeServer::IsListening() const
{
    return m_server && m_server->isListening();
}

bool CDdeServer::Request(const std::string& item, std::string& answer) const
{
    if (SameText(item, "Status"))
        answer = m_host.IsKspRunning() ? "Busy" : "Ready";
    else if (SameText(item, "Playing"))
        answer = m_host.IsTransportRunning() ? "Yes" : "No";
    else if (SameText(item, "ReturnMessage"))
        answer = m_returnMessage;
    else if (SameText(item, "Topics"))
        answer = "System";
    else if (SameText(item, "SysItems") || SameText(item, "TopicItemList"))
        answer = kItems;
    else if (SameText(item, "Formats"))
        answer = "TEXT";
    else
        return false;
    return true;
}

const char* CDdeServer::Execute(const std::string& text)
{
    if (!m_host.HasActiveSong())
        return "NOTPROCESSED";
    // Cleared even if the answer is then BUSY, so a later ReturnMessage request does not show the
    // text of an earlier execute.
    m_returnMessage.clear();
    if (m_host.IsKspRunning())
        return "BUSY";
    // Filled with zeros, so the message reads as empty if Evaluate writes nothing.
    std::vector<char> out(kReturnMessageSize, '\0');
    const int ran = m_host.Evaluate(text, out.data(), out.size());
    m_returnMessage = out.data();
    return ran == 1 ? "ACK" : "BUSY";
}
