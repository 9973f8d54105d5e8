// The option dialogs' tests: the widget application, pictures under test-output/options, and
// answering the small modal dialogs a dialog under test opens on its own.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

inline QString OptionsOutputPath(const QString& fileName)
{
    const QString dir = QStringLiteral(HD_BUILD_DIR) + QStringLiteral("/test-output/options");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

inline void SavePicture(QWidget* w, const QString& fileName)
{
    w->grab().save(OptionsOutputPath(fileName));
}

// While it lives: waits (in any modal loop) for a modal window of type T, hands it to `look`, then
// clicks its button of that id, once.
class CModalAnswer {
public:
    template <class T>
    static std::unique_ptr<CModalAnswer> For(int buttonId, std::function<void(T*)> look = {})
    {
        auto answer = std::unique_ptr<CModalAnswer>(new CModalAnswer);
        CModalAnswer* self = answer.get();
        QObject::connect(&self->m_timer, &QTimer::timeout, [self, buttonId, look] {
            auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            self->m_timer.stop();
            if (look)
                look(dlg);
            self->m_answered = true;
            auto* button = qobject_cast<QAbstractButton*>(::GetDlgItem(dlg, buttonId));
            if (button && dlg->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        });
        self->m_timer.start(5);
        return answer;
    }
    bool Answered() const { return m_answered; }

private:
    CModalAnswer() = default;
    QTimer m_timer;
    bool m_answered = false;
};

template <class T>
std::unique_ptr<CModalAnswer> AnswerModal(int buttonId, std::function<void(T*)> look = {})
{
    return CModalAnswer::For<T>(buttonId, std::move(look));
}

// MIDI devices of a virtual core with these names, the ports of a settings text opened, as the
// engine would open them; closed and forgotten when it goes.
#include "engine/MidiPorts.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "platform/sys/SysEvent.h"

#include <string>
#include <vector>

class CVirtualMidi {
public:
    CVirtualMidi(const std::string& iniPath, const std::string& ini, std::vector<std::string> outs,
                 std::vector<std::string> ins)
    {
        WriteWholeFileSafely(iniPath, ini.data(), ini.size());
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        core = std::make_unique<CVirtualSeqCore>(std::move(outs), std::move(ins));
        opened = core->Seq16Open(nullptr, &playData, &input) == 1;
        CreateMidiDevices(*core, iniPath.c_str());
        OpenPortsAtEngineOpen();
    }
    ~CVirtualMidi()
    {
        ClosePortsAtEngineClose();
        DestroyMidiDevices();
        core->Seq16Close();
    }
    CVirtualMidi(const CVirtualMidi&) = delete;
    CVirtualMidi& operator=(const CVirtualMidi&) = delete;

    CSysEvent playData, input;
    std::unique_ptr<CVirtualSeqCore> core;
    bool opened = false;
};
