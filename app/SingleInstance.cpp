/*
 * Passes a start's file name to a copy already running, over a local socket, or becomes that copy.
 * ForwardToRunning is the client half: it sends one line and waits for an answer beginning with
 * "ok", so false means only that nobody confirmed the request. Listen is the server half; it
 * removes whatever socket is at its path, so a start has to try ForwardToRunning first. An empty
 * path from SocketFolder makes both give up.
 */
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SocketPath()
{
    std::string folder = CSingleInstance::SocketFolder();
    return folder.empty() ? std::string() : folder + "/instance";
}

} // namespace

bool CSingleInstance::PeerIsThisUser(intptr_t fd)
{
    struct ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

std::string CSingleInstance::SocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : "/tmp";
    std::string folder = base + "/hearthdesk";
    if (base == "/tmp")
        folder.append("-").append(std::to_string(getuid()));
    ::mkdir(folder.c_str(), 0700);
    struct stat st{};
    // lstat does not follow a symbolic link, so a link under this name fails the directory test.
    // The result of mkdir can be ignored because a folder that already existed is judged here as
    // well.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return std::string();
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return std::string();
    return folder;
}

bool CSingleInstance::ForwardToRunning(const std::string& fileName)
{
    const std::string path = SocketPath();
    if (path.empty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray message = QByteArray::fromStdString(fileName);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(2000))
        return false;
    // The first instance answers once it has taken the request.
    if (!socket.waitForReadyRead(5000))
        return false;
    return socket.readAll().startsWith("ok");
}

bool CSingleInstance::Listen(std::function<void(const std::string&)> onOpen, const std::string& at)
{
    const std::string path = at.empty() ? SocketPath() : at;
    if (path.empty())
        return false;
    m_onOpen = std::move(onOpen);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that died answers no one: take its place.
    QLocalServer::removeServer(QString::fromStdString(path));
    if (!m_server->listen(QString::fromStdString(path)))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting clients, so the queue is drained.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!PeerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // readyRead may come with only part of the line; the bytes stay buffered until the
                // newline arrives.
                if (!socket->canReadLine())
                    return;
                QByteArray line = socket->readLine(64 * 1024).trimmed();
                // The answer goes out before m_onOpen runs, so a slow open does not use up the
                // client's five-second wait.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                socket->deleteLater();
                if (m_onOpen)
                    m_onOpen(line.toStdString());
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}
