// The program's KSP host on the application object and the main frame.
#include "app/KspAppHost.h"

#include "app/AppBindingHost.h"
#include "app/AppTrace.h"
#include "app/CanDoCmdUI.h"
#include "app/GenFileDialog.h"
#include "app/SingleDocMode.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "ksp/KspEntry.h"
#include "options/GlobalOptions.h"
#include "settings/UserPath.h"
#include "app/AppUserFolders.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "ui/SinglePropDlg.h"

#include <QApplication>
#include <QCursor>

namespace {

// The parent for the boxes and dialogs below; null while there is no application or main frame.
QWidget* MainWindow()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

void CKspAppHost::SetStatusText(const char* text)
{
    // Passed through "%s", so a text such as "50%d" is shown as it stands.
    if (CTunemillApp* app = CTunemillApp::Get())
        app->SetStatusText("%s", text ? text : "");
}

void CKspAppHost::WarningMessageText(const std::string& text)
{
    // The leading :: reaches the free function, which this method's own name hides; it still shows
    // the warning when there is no application object.
    if (CTunemillApp* app = CTunemillApp::Get())
        app->WarningMessageText(text);
    else
        ::WarningMessageText(QString::fromUtf8(text.c_str()));
}

void CKspAppHost::WarningMessage(int stringId)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->WarningMessage(stringId);
}

bool CKspAppHost::InfoOkCancel(const std::string& text)
{
    return MessageBoxText(MainWindow(), QString::fromUtf8(text.c_str()), QString(), MB_OKCANCEL | MB_ICONINFORMATION) ==
           IDOK;
}

void CKspAppHost::EscapeBox()
{
    AppTrace("ksp escape box");
    MessageBoxText(MainWindow(), QString(), QString(), MB_OKCANCEL);
}

bool CKspAppHost::IsEscapeHeld()
{
    return IsEscapeKeyHeld();
}

void CKspAppHost::Beep()
{
    MessageBeep();
}

// changeOverrideCursor replaces the cursor on top of Qt's stack without adding to it, so the
// restore in EndWaitCursor still matches its one BeginWaitCursor. With no override in place
// nothing changes.
void CKspAppHost::SetWaitCursor()
{
    // The run's caller shows the wait cursor; a dialog of the program may have taken it away.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

bool CKspAppHost::PromptProperty(const char* caption, const std::string& prompt, CProperty& property, int helpId)
{
    CSinglePropDlg dialog(&property, QString::fromUtf8(caption), QString::fromUtf8(prompt.c_str()), helpId,
                          MainWindow());
    return dialog.DoModal() == IDOK;
}

bool CKspAppHost::IsMainWindowEnabled()
{
    // No main window counts as enabled, so a run without one is not told that it is blocked.
    QWidget* main = MainWindow();
    return !main || main->isEnabled();
}

bool CKspAppHost::IsCommandEnabled(int commandId)
{
    CCanDoCmdUI probe;
    return probe.CanDo(commandId);
}

void CKspAppHost::RunCommand(int commandId)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->RouteCommand(commandId, nullptr);
}

void InstallKspAppHost(bool on)
{
    // Static, so the pointer handed to Install stays valid after this function returns.
    static CKspAppHost host;
    IKspHost::Install(on ? &host : nullptr);
    if (on) {
        // Without an application object the settings are not read, but the runner below is still
        // set.
        if (CTunemillApp* app = CTunemillApp::Get())
            KspLoadSettings([app](const char* key, int def) { return app->GetIniInt(key, def, "KSP View"); });
        // A key bound to a program file runs it on the active song (the binding made the path).
        SetKspFileRunner([](CTunemillDoc* doc, const std::string& path) { return KspRunFile(doc, path) != 0; });
    } else {
        // Taken back together with the host, so a key binding can't start a program through it
        // afterwards.
        SetKspFileRunner(nullptr);
    }
}

namespace {
CMidiPorts* Ports()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMidiPorts() : nullptr;
}

CMidiOutDev* OutPort(int port)
{
    CMidiPorts* ports = Ports();
    // The port is taken modulo the port count, so with 4 ports, port 5 answers as port 1. A null
    // result makes the senders below drop their message.
    return ports ? ports->GetMidiOutPort(port) : nullptr;
}
}  // namespace

int CKspAppHost::GetMidiOutPortCount()
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetMidiOutPortCount() : 0;
}

void CKspAppHost::SendMidiShort(int port, const uint8_t* bytes, int length)
{
    // Only a length of 2 sends two bytes; for any other length, bytes must hold at least three.
    if (CMidiOutDev* device = OutPort(port))
        length == 2 ? device->SendShortMsg(bytes[0], bytes[1]) : device->SendShortMsg(bytes[0], bytes[1], bytes[2]);
}

void CKspAppHost::SendMidiLong(int port, const uint8_t* bytes, size_t length)
{
    if (CMidiOutDev* device = OutPort(port))
        device->SendLongMsg(bytes, static_cast<uint32_t>(length));
}

void CKspAppHost::SetLocalOnPort(int port, const CMidiEcho& echo)
{
    if (CMidiPorts* ports = Ports())
        ports->SetLocalOnPort(port, &echo);
}

void CKspAppHost::SetRecordDefaults(uint32_t kindMask, uint32_t channelMask, bool sysxRecord, int sysxBuffers)
{
    SetDefaultRecordFilter(CSeq::RecordFilter{kindMask, channelMask});
    CTunemillApp* app = CTunemillApp::Get();
    // The record filter is set even without an application; the engine passed here is then null.
    SetSysxRecording(app ? app->GetEngine() : nullptr, sysxRecord, sysxBuffers);
}

CTunemillDoc* CKspAppHost::OpenSongDocument(const std::string& path)
{
    CTunemillApp* app = CTunemillApp::Get();
    // A song already open closes nothing: it is the one the program works on from here.
    if (app && !path.empty() && app->FindOpenDocument(path))
        return app->OpenDocumentFile(path);
    // In single-document mode the open songs are closed first, the run's own among them, and a
    // failed open would leave the program working on a closed song: refused.
    if (!app || GetSingleDocMode()) {
        // Without an application null goes back silently; only single-document mode explains the
        // refusal.
        if (app)
            ::WarningMessageText(QStringLiteral("A KSP program opens no song in single-document mode."));
        return nullptr;
    }
    return app->OpenDocumentFile(path);
}

bool CKspAppHost::SaveSongDocument(CTunemillDoc& document, const std::string& path)
{
    CTunemillApp* app = CTunemillApp::Get();
    // With no application the base class's own saving is used.
    return app ? app->SaveDocumentAs(&document, path) : IKspHost::SaveSongDocument(document, path);
}

CTunemillDoc* CKspAppHost::GetActiveSongDocument()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetActiveTunemillDoc() : nullptr;
}

namespace {

// A file dialog of the File rows starting in the songs' folder, which follows the chosen file.
std::string AskFile(bool open, const QString& title, const QString& filter)
{
    // Cancel gives an empty string and leaves the songs' folder as it was. When there is no such
    // folder object, the dialog picks its own starting place and nothing is remembered.
    CUserPath* songs = GetAppUserFolder("SqpFolder");
    CGenFileDialog dialog(open, QStringLiteral("sqp"), QString(), filter, MainWindow());
    dialog.setWindowTitle(title);
    if (songs)
        dialog.setDirectory(QString::fromStdString(songs->GetPath()));
    // Opening demands a file that exists; for extracting, a new name may be typed.
    if (open)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const std::string path = dialog.GetPathName().toStdString();
    if (songs)
        songs->SetPath(path);
    return path;
}

}  // namespace

std::string CKspAppHost::AskMergeFile()
{
    return AskFile(true, LoadResText(16672), LoadFilterText(16687));
}

std::string CKspAppHost::AskExtractFile()
{
    // Names and patterns alternate between the ^ marks, here three pairs.
    return AskFile(false, QStringLiteral("Extract"),
                   QStringLiteral("MIDI File^*.mid^Hearthdesk^*.sqp^RIFF MIDI File^*.rmi"));
}

CUserPath& CKspAppHost::GetKspFolder()
{
    // The caller gets a reference to the folder object, not a copy, so a path set through it
    // changes the shared one. The base class supplies the folder when the application has none.
    if (CUserPath* folder = GetAppUserFolder("KspFolder"))
        return *folder;
    return IKspHost::GetKspFolder();
}

std::string CKspAppHost::AskKspFile(const std::string& folder)
{
    // Starts in the caller's folder and, unlike AskFile, stores nothing: remembering where the
    // file was is left to the caller.
    CGenFileDialog dialog(true, LoadResText(kKspFileExtensionText), QString(), LoadFilterText(kKspFileFilterText),
                          MainWindow());
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setDirectory(QString::fromStdString(folder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.GetPathName().toStdString();
}

void CKspAppHost::BeginWaitCursor()
{
    // Qt stacks override cursors, so each call needs one EndWaitCursor; a missed one leaves the
    // wait cursor showing.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CKspAppHost::EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
