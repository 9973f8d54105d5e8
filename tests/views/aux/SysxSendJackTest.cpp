// Sending system-exclusive banks from the running program (offscreen) on a private JACK server,
// to a python3-jack-client peer that keeps every byte: a file that python3-mido wrote with GM On,
// GS Reset, XG On and a 3000-byte dump at its start sends its auto-send banks in slot order when it
// opens (question off), or asks and sends nothing on Cancel; Send All sends every bank in order
// and counts a bank on a missing port as sent; a dump recorded from another client comes back
// byte for byte from the sysx view's Send.
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include "app/TunemillApp.h"
#include "document/DocReports.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/SysxTransfer.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/SysxBank.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"
#include "views/aux/SysxView.h"
#include "views/aux/SysxViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/AskAutoSendDlg.h"
#include "views/base/SysxSend.h"
#include "views/track/TrackViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kGmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes kGsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kXgOn = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

Bytes Dump(size_t length, int seed)
{
    Bytes b(length);
    for (size_t i = 0; i < length; ++i)
        b[i] = static_cast<uint8_t>((i * 7 + seed) & 0x7F);
    b.front() = 0xF0;
    b.back() = 0xF7;
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The python3-jack-client peer that keeps whole messages.
class SysxPeer {
public:
    explicit SysxPeer(const std::string& name) : m_name(name)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"), {QString::fromStdString(hd::test::SourcePath("tests/views/aux/sysx_peer.py")), QString::fromStdString(name)});
        // A pipe may hand over "ready" and its line end in two reads: wait for the whole line.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(15000)) {
        }
        m_ready = m_process.readLine() == "ready\n";
    }
    ~SysxPeer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
    bool IsReady() const { return m_ready; }
    std::string PortName() const { return m_name + ":capture"; }
    // Every system-exclusive byte it got, in order (a dump comes in packets: the first begins
    // with F0, the others with data bytes); other messages are left out.
    Bytes Finish()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(15000);
        Bytes sysx;
        for (const QByteArray& line : m_process.readAllStandardOutput().split('\n')) {
            const QByteArray bytes = QByteArray::fromHex(line.trimmed());
            if (bytes.isEmpty())
                continue;
            const auto first = static_cast<uint8_t>(bytes[0]);
            if (first == 0xF0 || first < 0x80)
                sysx.insert(sysx.end(), bytes.begin(), bytes.end());
        }
        return sysx;
    }

private:
    std::string m_name;
    QProcess m_process;
    bool m_ready = false;
};

class SysxSendJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        RegisterTrackViewFactory();
        RegisterSysxViewFactory();
    }
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        SetDocStatusTextHandler(nullptr);
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    // The program sends to the peer and records from the source.
    bool Start(const std::string& capturePort, jacktest::PeerClient* source, bool ask)
    {
        std::string ini = "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" + capturePort + "\n";
        if (source)
            ini += "[MIDI Input Devices]\n0=" + source->SourceName() + "\n";
        std::ofstream(home.File("RODOVI.INI")) << ini;
        CRegKey(nullptr, CRegKey::modeCreate).SetDword("AskSysxAutoSend", ask ? 1 : 0);
        app = std::make_unique<CTunemillApp>();
        if (!app->InitApplication({}) || !app->InitInstance())
            return false;
        QApplication::processEvents();
        return app->GetEngine()->GetMidiPorts().GetMidiOutPortCount() == 1;
    }
    // A MIDI file written by mido: the three resets and a 3000-byte dump at its start, a beat
    // apart (messages within a beat would join into one bank), then one note.
    std::string WriteResetsFile()
    {
        const std::string path = home.File("resets.mid");
        const std::string script = home.File("resets.py");
        std::ofstream(script) << "import mido, sys\n"
                                 "def body(b): return list(b[1:-1])\n"
                                 "f = mido.MidiFile(ticks_per_beat=480)\nt = mido.MidiTrack()\nf.tracks.append(t)\n"
                                 "for i, hexed in enumerate(sys.argv[2:]):\n"
                                 "    t.append(mido.Message('sysex', data=body(bytes.fromhex(hexed)), time=480 if i else 0))\n"
                                 "t.append(mido.Message('note_on', note=60, velocity=90, time=0))\n"
                                 "t.append(mido.Message('note_off', note=60, velocity=0, time=480))\n"
                                 "f.save(sys.argv[1])\n";
        std::string args;
        for (const Bytes& b : {kGmOn, kGsReset, kXgOn, Dump(3000, 1)})
            args += " " + QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())).toHex().toStdString();
        auto [out, status] = RunCommandLine("/usr/bin/python3 '" + script + "' '" + path + "'" + args + " 2>&1");
        return status == 0 ? path : std::string();
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    std::vector<std::string> boxes;
};

Bytes BankBytes(CSeq* song, int slot)
{
    CSysxBank* bank = nullptr;
    if (!song->GetSysxBanks().Lookup(slot, bank))
        return {};
    return Bytes(bank->GetData(), bank->GetData() + bank->GetLength());
}

TEST_F(SysxSendJack, AutoSendBanksGoOutInSlotOrderWhenTheFileOpensWithoutAQuestion)
{
    REQUIRE_JACK();
    SysxPeer peer(jacktest::UniqueName("hdsysxauto"));
    ASSERT_TRUE(peer.IsReady());
    ASSERT_TRUE(Start(peer.PortName(), nullptr, false));
    const std::string file = WriteResetsFile();
    ASSERT_FALSE(file.empty()) << "python3-mido could not write the file";
    CTunemillDoc* doc = app->OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    ASSERT_EQ(song->GetSysxBanks().GetCount(), 4);
    EXPECT_EQ(BankBytes(song, 0), kGmOn);
    EXPECT_EQ(BankBytes(song, 1), kGsReset);
    EXPECT_EQ(BankBytes(song, 2), kXgOn);
    EXPECT_EQ(BankBytes(song, 3), Dump(3000, 1));
    EXPECT_EQ(GetSysxAutoSendDecision(doc), kAutoSendYes);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(peer.Finish(), Join({kGmOn, kGsReset, kXgOn, Dump(3000, 1)}));
}

TEST_F(SysxSendJack, TheQuestionsCancelSendsNothingAndSendAllSendsEveryBankInOrder)
{
    REQUIRE_JACK();
    SysxPeer peer(jacktest::UniqueName("hdsysxask"));
    ASSERT_TRUE(peer.IsReady());
    ASSERT_TRUE(Start(peer.PortName(), nullptr, true));
    const std::string file = WriteResetsFile();
    ASSERT_FALSE(file.empty());
    int asked = 0;
    AnswerWhenShown<CAskAutoSendDlg>([&](CAskAutoSendDlg* dlg) {
        ++asked;
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews");
        QDir().mkpath(dir);
        dlg->grab().save(dir + "/ask-auto-send-on-open.png");
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDCANCEL)), Qt::LeftButton);
    });
    CTunemillDoc* doc = app->OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetSysxAutoSendDecision(doc), kAutoSendNo);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Send All from the view, with bank 2 on no usable port: skipped, counted. (Port numbers past
    // the last port wrap onto the ports there are, as tracks' do; only a bank without a port
    // number has no output.)
    CSeq* song = doc->GetSong();
    CSysxBank* xg = nullptr;
    ASSERT_TRUE(song->GetSysxBanks().Lookup(2, xg));
    xg->SetPort(-1);
    ASSERT_TRUE(OpenView(doc, CSysxViewFactory::kCommand));
    CSysxView* view = CSysxView::FindFor(doc);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> status;
    SetDocStatusTextHandler([&](const std::string& text) { status.push_back(text); });
    QTest::mouseClick(view->GetButton(CSysxView::kSendAllId), Qt::LeftButton);
    SetDocStatusTextHandler(nullptr);
    const unsigned long total = 6 + 11 + 9 + 3000;
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.back(), "");
    EXPECT_EQ(status[status.size() - 2],
              "Sending bank 3, " + std::to_string(total) + " bytes sent (total " + std::to_string(total) + ").");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(peer.Finish(), Join({kGmOn, kGsReset, Dump(3000, 1)})) << "nothing before Send All; bank 2 skipped";
}

TEST_F(SysxSendJack, ARecordedDumpShowsInTheViewAndSendReturnsItByteForByte)
{
    REQUIRE_JACK();
    SysxPeer peer(jacktest::UniqueName("hdsysxrec"));
    jacktest::PeerClient source(jacktest::UniqueName("hdsysxsrc"));
    ASSERT_TRUE(peer.IsReady() && source.IsOpen());
    ASSERT_TRUE(Start(peer.PortName(), &source, true));
    CTunemillDoc* doc = app->OpenDocumentFile(std::string());
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    CSeq::RecordFilter all;
    all.kindMask = 0xFFFFFFFFu;
    song->SetRecordFilter(all);
    CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    ASSERT_NE(track, nullptr);
    track->SetMidiInputChannels(0xFFFF, 0xFFFFFFFFu);
    track->SetRecordArmed(true);
    doc->SetCurrentTrack(1);

    const Bytes dump = Dump(10000, 3);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    ASSERT_TRUE(app->IsTransportRunning());
    const int64_t at = source.FrameNow() + jacktest::Rate / 2;
    ASSERT_TRUE(source.Schedule(at, dump));
    while (source.FrameNow() < at + jacktest::Rate || source.FrameDone() < at + jacktest::Rate) {
        QApplication::processEvents();
        app->OnIdle(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    ASSERT_FALSE(app->IsTransportRunning());

    ASSERT_EQ(song->GetSysxBanks().GetCount(), 1);
    const int slot = song->GetSysxBanks().GetKeyAt(0);
    EXPECT_EQ(BankBytes(song, slot), dump);
    ASSERT_TRUE(OpenView(doc, CSysxViewFactory::kCommand));
    CSysxView* view = CSysxView::FindFor(doc);
    ASSERT_NE(view, nullptr);
    const SSysxRowTexts row = view->GetModel()->RowTexts(slot);
    EXPECT_EQ(row.length, QStringLiteral("  10000"));
    EXPECT_EQ(row.port, QStringLiteral("1"));
    view->SelectSlot(slot);
    view->GetList()->scrollTo(view->GetModel()->index(slot));
    QApplication::processEvents();
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews");
    QDir().mkpath(dir);
    view->GetChildFrame()->grab().save(dir + "/sysx-recorded.png");
    EXPECT_TRUE(view->SendBank(slot));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(peer.Finish(), dump);
}

} // namespace

// Without a pause between packets the banks come faster than a cycle carries them: four banks of
// 64 KB, each four times the core's queue, reach the peer whole and in order (the sender waits
// for room in the queue, the cycle keeps what the port's buffer cannot take for the next one).
TEST_F(SysxSendJack, UnpacedBanksLargerThanTheCoresQueueArriveWhole)
{
    REQUIRE_JACK();
    SysxPeer peer(jacktest::UniqueName("hdsysxfast"));
    ASSERT_TRUE(peer.IsReady());
    ASSERT_TRUE(Start(peer.PortName(), nullptr, false));
    CTunemillDoc* doc = app->OpenDocumentFile(std::string());
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    Bytes all;
    for (int slot = 0; slot < 4; ++slot) {
        const Bytes dump = Dump(64 * 1024, slot);
        CSysxBank* bank = CSysxBank::Create(song, slot);
        ASSERT_TRUE(bank && bank->AppendData(dump.data(), int(dump.size())));
        all.insert(all.end(), dump.begin(), dump.end());
    }
    CSysxTransfer::SetSettings(app->GetEngine()->GetMidiPorts(), 4096, 0, false);
    SendAllSysxBanks(song);
    CSysxTransfer::SetSettings(app->GetEngine()->GetMidiPorts(), 1024, 60, true);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Bytes got = peer.Finish();
    EXPECT_EQ(got.size(), all.size());
    EXPECT_TRUE(got == all) << "the bytes arrived out of order or changed";
}
