// A client of the program's same-user service in a second process: tests/app/dde_client.py run
// by python3 (as another user through setpriv when asked), the steps given on its command line,
// its answers read once it ends; the event loop runs meanwhile so that a server in the test's
// process answers.
#pragma once

#include "support/TestPaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

namespace ddetest {

inline std::string ClientScript()
{
    return hd::test::SourcePath("tests/app/dde_client.py");
}

class Client {
public:
    Client(const std::string& socket, const std::vector<std::string>& steps, bool asNobody = false)
    {
        QStringList args;
        // Not through PATH: another user may not reach a python3 found there.
        QString program = QStringLiteral("/usr/bin/python3");
        if (asNobody) {
            args << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups")
                 << QStringLiteral("/usr/bin/python3");
            program = QStringLiteral("setpriv");
        }
        args << QString::fromStdString(ClientScript()) << QString::fromStdString(socket);
        for (const std::string& s : steps)
            args << QString::fromStdString(s);
        m_process.start(program, args);
        m_process.waitForStarted(5000);
    }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    // Runs the event loop until the client has printed the line.
    bool WaitFor(const std::string& line)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForReadyRead(1);
            m_seen += m_process.readAllStandardOutput();
            if (m_seen.split('\n').contains(QByteArray::fromStdString(line)))
                return true;
            if (!Running())
                return false;
        }
        return false;
    }
    // Lets a client waiting at a "wait" step go on.
    void Continue() { m_process.write("\n"); }
    std::vector<std::string> Answers()
    {
        QElapsedTimer clock;
        clock.start();
        while (Running() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForFinished(1);
        }
        std::vector<std::string> lines;
        m_seen += m_process.readAllStandardOutput();
        for (const QByteArray& line : m_seen.split('\n'))
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
        return lines;
    }

private:
    QProcess m_process;
    QByteArray m_seen;
};

inline std::vector<std::string> Session(const std::string& socket, const std::vector<std::string>& steps, bool asNobody = false)
{
    return Client(socket, steps, asNobody).Answers();
}

} // namespace ddetest
