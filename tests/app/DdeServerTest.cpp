// The same-user service through python3 clients in a second process: the protocol's answers on
// a host whose state the test sets, a half-sent request beside a whole one, idle connections,
// a live and a dead socket; the program's own service on the private JACK server (Playing while
// the song plays, KSP run on the active song, busy while a program waits in a box, no song);
// and, when the tests run as root, another user kept out by the folder and by the peer check,
// for the single-instance socket too.
#include "DdeClient.h"
#include "JackAppFixture.h"

#include "app/DdeServer.h"
#include "app/SingleInstance.h"
#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using ddetest::Client;
using ddetest::Session;

const char kItems[] = "DATA Topics\tSysItems\tFormats\tTopicItemList\tPlaying\tReturnMessage\tStatus";

struct FakeDdeHost : IDdeHost {
    bool ksp = false, playing = false, song = true;
    int result = 1;
    std::string out = "5 ";
    std::vector<std::string> texts;
    bool IsKspRunning() override { return ksp; }
    bool IsTransportRunning() override { return playing; }
    bool HasActiveSong() override { return song; }
    int Evaluate(const std::string& text, char* buffer, size_t length) override
    {
        texts.push_back(text);
        snprintf(buffer, length, "%s", out.c_str());
        return result;
    }
};

class DdeProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-dde-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        path = folder + "/WINTUNE";
        ASSERT_TRUE(server.Start(path));
    }
    void TearDown() override
    {
        server.Stop();
        std::filesystem::remove_all(folder);
    }
    FakeDdeHost host;
    CDdeServer server{host};
    std::string folder, path;
};

using Lines = std::vector<std::string>;

TEST_F(DdeProtocol, RequestsAndExecutesOfTheSystemTopic)
{
    const Lines answers = Session(path, {"line:sYsTeM", "line:REQUEST Status", "line:REQUEST topics",
                                         "line:REQUEST SysItems", "line:REQUEST TopicItemList", "line:REQUEST Formats",
                                         "line:REQUEST Playing", "line:REQUEST Nothing", "line:POKE Status Ready",
                                         "line:ADVISE Status", "line:HELLO", "exec:(+ 2 3)", "line:REQUEST ReturnMessage",
                                         "exec:(do 1\n  2)", "send:REQUEST Status\r\n", "read"});
    const Lines want = {"ACK", "DATA Ready", "DATA System", kItems, kItems, "DATA TEXT", "DATA No", "NODATA",
                        "NOTPROCESSED", "NOTPROCESSED", "NOTPROCESSED", "ACK", "DATA 5 ", "ACK", "sent", "DATA Ready"};
    EXPECT_EQ(answers, want);
    EXPECT_EQ(host.texts, (Lines{"(+ 2 3)", "(do 1\n  2)"}));
}

TEST_F(DdeProtocol, ExecuteAnswersFollowTheProgramsState)
{
    // A result with a line end stays one data line.
    host.out = "a\nb\\";
    EXPECT_EQ(Session(path, {"line:System", "exec:x", "line:REQUEST ReturnMessage"}), (Lines{"ACK", "ACK", "DATA a\\nb\\\\"}));
    // Another run active: busy, nothing run, the return message emptied.
    host.out = "7 ";
    Session(path, {"line:System", "exec:x"});
    host.ksp = true;
    host.playing = true;
    EXPECT_EQ(Session(path, {"line:System", "exec:(+ 1 1)", "line:REQUEST ReturnMessage", "line:REQUEST Status",
                             "line:REQUEST Playing"}),
              (Lines{"ACK", "BUSY", "DATA ", "DATA Busy", "DATA Yes"}));
    EXPECT_EQ(host.texts.size(), 2u);
    // No song: not processed, and the return message stays.
    host.ksp = false;
    Session(path, {"line:System", "exec:x"});
    host.song = false;
    EXPECT_EQ(Session(path, {"line:System", "exec:y", "line:REQUEST ReturnMessage"}), (Lines{"ACK", "NOTPROCESSED", "DATA 7 "}));
    EXPECT_EQ(host.texts.size(), 3u);
    // The run refused (KspEvaluate answered 0).
    host.song = true;
    host.result = 0;
    EXPECT_EQ(Session(path, {"line:System", "exec:z"}), (Lines{"ACK", "BUSY"}));
}

TEST_F(DdeProtocol, RefusalsEndTheConnection)
{
    const struct {
        Lines steps, want;
    } cases[] = {
        {{"line:Other", "line:REQUEST Status"}, {"REFUSED", "closed"}},
        {{"line:REQUEST Status"}, {"REFUSED"}},
        {{"line:System", "line:EXECUTE 1048577", "line:REQUEST Status"}, {"ACK", "NOTPROCESSED", "closed"}},
        {{"line:System", "line:EXECUTE -1", "line:REQUEST Status"}, {"ACK", "NOTPROCESSED", "closed"}},
        {{"line:System", "line:EXECUTE ten", "line:REQUEST Status"}, {"ACK", "NOTPROCESSED", "closed"}},
        {{"line:System", "big:70000", "line:REQUEST Status"}, {"ACK", "NOTPROCESSED", "closed"}},
        // A line of 64 KiB is still a line.
        {{"line:System", "big:65536"}, {"ACK", "NOTPROCESSED"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Session(path, c.steps), c.want) << c.steps[0] << " " << c.steps.back();
    EXPECT_TRUE(host.texts.empty());
    // The largest text is taken.
    EXPECT_EQ(Session(path, {"line:System", "fill:" + std::to_string(CDdeServer::kMaxText)}), (Lines{"ACK", "ACK"}));
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].size(), CDdeServer::kMaxText);
}

TEST_F(DdeProtocol, AHalfSentRequestHoldsUpNoOneAndIdleConnectionsClose)
{
    // The first client stops halfway through its request until the second one has its answers.
    Client slow(path, {"line:System", "send:REQUEST Sta", "wait", "send:tus\\n", "read"});
    ASSERT_TRUE(slow.WaitFor("sent"));
    EXPECT_EQ(Session(path, {"line:System", "line:REQUEST Formats"}), (Lines{"ACK", "DATA TEXT"}));
    EXPECT_TRUE(slow.Running());
    slow.Continue();
    EXPECT_EQ(slow.Answers(), (Lines{"ACK", "sent", "go", "sent", "DATA Ready"}));

    server.SetIdleTimeout(300);
    EXPECT_EQ(Session(path, {"line:System", "sleep:1500", "line:REQUEST Status"}), (Lines{"ACK", "slept", "closed"}));
    for (int i = 0; i < 50 && server.ConnectionCount() > 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(DdeProtocol, ALiveSocketStaysWithItsOwnerADeadOneIsReplaced)
{
    FakeDdeHost otherHost;
    CDdeServer other(otherHost);
    EXPECT_FALSE(other.Start(path));
    EXPECT_EQ(Session(path, {"line:System", "line:REQUEST Formats"}), (Lines{"ACK", "DATA TEXT"}));

    // A socket file whose program died: bound, never listened on, left behind.
    const std::string dead = folder + "/dead";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", dead.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(dead));
    ASSERT_TRUE(other.Start(dead));
    otherHost.playing = true;
    EXPECT_EQ(Session(dead, {"line:System", "line:REQUEST Playing"}), (Lines{"ACK", "DATA Yes"}));
}

// The program's own service, started as before its message loop, on the active song.
class DdeApp : public JackAppFixture {};

TEST_F(DdeApp, ClientsDriveTheRunningProgram)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdddecap"));
    ASSERT_TRUE(capture.IsOpen());
    Start(capture, nullptr);
    ASSERT_TRUE(app->DdeStart());
    const std::string path = CDdeServer::ServicePath();
    CTunemillDoc* doc = app->GetActiveTunemillDoc();
    ASSERT_NE(doc, nullptr);
    doc->GetSong()->SetNow(960);
    EXPECT_EQ(Session(path, {"line:System", "line:REQUEST Status", "line:REQUEST Playing", "line:REQUEST Topics",
                             "line:REQUEST SysItems", "line:REQUEST Formats", "line:REQUEST TopicItemList",
                             "exec:(+ 2 3)", "line:REQUEST ReturnMessage", "exec:(= Now 0)"}),
              (Lines{"ACK", "DATA Ready", "DATA No", "DATA System", kItems, "DATA TEXT", kItems, "ACK", "DATA 5 ", "ACK"}));
    EXPECT_EQ(doc->GetSong()->GetNow(), 0);
    // A program that fails ran: acknowledged, its result the error mark, its error in a box.
    boxes.clear();
    EXPECT_EQ(Session(path, {"line:System", "exec:(+ 1 nosuchname)", "line:REQUEST ReturnMessage"}),
              (Lines{"ACK", "ACK", "DATA #ERROR#"}));
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(Session(path, {"line:Topic"}), (Lines{"REFUSED"}));

    // Playing while the song plays.
    if (std::filesystem::exists(kForeignSong)) {
        doc = app->OpenDocumentFile(kForeignSong);
        ASSERT_NE(doc, nullptr);
    }
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    ASSERT_TRUE(app->IsTransportRunning());
    EXPECT_EQ(Session(path, {"line:System", "line:REQUEST Playing"}), (Lines{"ACK", "DATA Yes"}));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_EQ(Session(path, {"line:System", "line:REQUEST Playing"}), (Lines{"ACK", "DATA No"}));

    // While a program waits in its box, another client finds the program busy: its execute runs
    // nothing and empties the return message.
    Lines inside;
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        if (text.contains(QStringLiteral("waiting")) && inside.empty())
            inside = Session(path, {"line:System", "exec:(= Now 480)", "line:REQUEST Status", "line:REQUEST ReturnMessage"});
        return IDOK;
    });
    doc->GetSong()->SetNow(0);
    EXPECT_EQ(Session(path, {"line:System", "exec:(pause \"waiting\")", "line:REQUEST Status"}),
              (Lines{"ACK", "ACK", "DATA Ready"}));
    EXPECT_EQ(inside, (Lines{"ACK", "BUSY", "DATA Busy", "DATA "}));
    EXPECT_EQ(doc->GetSong()->GetNow(), 0);

    // No song: not processed, the return message as it was.
    const Lines before = Session(path, {"line:System", "exec:(+ 40 2)", "line:REQUEST ReturnMessage"});
    ASSERT_EQ(before, (Lines{"ACK", "ACK", "DATA 42 "}));
    for (CTunemillDoc* open : std::vector<CTunemillDoc*>(app->GetDocuments()))
        app->CloseDocumentWithoutAsking(open);
    ASSERT_EQ(app->GetActiveTunemillDoc(), nullptr);
    EXPECT_EQ(Session(path, {"line:System", "exec:(+ 2 3)", "line:REQUEST ReturnMessage"}),
              (Lines{"ACK", "NOTPROCESSED", "DATA 42 "}));
}

// Another user, as root: setpriv runs the client as nobody.
class DdeOtherUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "not root: another user's client cannot be run";
        CUiApp::Ensure();
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-dde-user-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        open = tmpl;
        ASSERT_EQ(chmod(open.c_str(), 0755), 0);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = runtime != nullptr;
        if (runtime)
            oldRuntime = runtime;
        // The program's folder inside a folder anyone may pass through: only its own 0700 bars the way.
        setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    }
    void TearDown() override
    {
        if (open.empty())
            return;
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(open);
    }
    std::string open, oldRuntime;
    bool hadRuntime = false;
};

TEST_F(DdeOtherUser, KeptOutByTheFolderAndByThePeerCheck)
{
    FakeDdeHost host;
    CDdeServer service(host);
    ASSERT_TRUE(service.Start(CDdeServer::ServicePath()));
    EXPECT_EQ(Session(CDdeServer::ServicePath(), {"line:System"}, true), (Lines{"unreachable EACCES"}));
    EXPECT_EQ(Session(CDdeServer::ServicePath(), {"line:System"}), (Lines{"ACK"}));

    // A socket anyone may connect to: the peer check closes another user's connection unanswered.
    const std::string exposed = open + "/exposed";
    CDdeServer test(host);
    ASSERT_TRUE(test.Start(exposed));
    ASSERT_EQ(chmod(exposed.c_str(), 0777), 0);
    EXPECT_EQ(Session(exposed, {"line:System", "line:REQUEST Status"}, true), (Lines{"closed", "closed"}));
    EXPECT_EQ(Session(exposed, {"line:System", "line:REQUEST Status"}), (Lines{"ACK", "DATA Ready"}));
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(DdeOtherUser, SingleInstanceSocketHasTheSameTwoChecks)
{
    std::vector<std::string> opened;
    CSingleInstance usual;
    ASSERT_TRUE(usual.Listen([&](const std::string& file) { opened.push_back(file); }));
    const std::string usualPath = CSingleInstance::SocketFolder() + "/instance";
    EXPECT_EQ(Session(usualPath, {"line:/tmp/a.sqp"}, true), (Lines{"unreachable EACCES"}));

    const std::string exposed = open + "/instance";
    CSingleInstance test;
    ASSERT_TRUE(test.Listen([&](const std::string& file) { opened.push_back(file); }, exposed));
    ASSERT_EQ(chmod(exposed.c_str(), 0777), 0);
    EXPECT_EQ(Session(exposed, {"line:/tmp/b.sqp"}, true), (Lines{"closed"}));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Session(exposed, {"line:/tmp/c.sqp"}), (Lines{"ok"}));
    EXPECT_EQ(opened, (Lines{"/tmp/c.sqp"}));
}

} // namespace
