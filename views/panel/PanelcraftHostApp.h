// What a panel in a song asks of the program: the song document (hints, modified flag, tracks,
// undo steps), the transport, the key bindings, the settings and the progress box, all through the
// document and IViewHost, never the application object. The panel view makes one for its panel
// and fills in the frame's title and placement callbacks.
#pragma once

#include "panels/model/PanelcraftHostApp.h"

#include <functional>
#include <string>

class CTunemillDoc;
class QWidget;

class CPanelcraftHostApp : public IPanelcraftHostApp {
public:
    // view: the panel's view, the parent of the progress box; may be null.
    CPanelcraftHostApp(CTunemillDoc* document, QWidget* view);

    CTunemillDoc* GetDocument() const { return m_document; }
    // What reaches the panel view's frame; empty until the view sets them.
    std::function<void()> onTitleChanged;
    std::function<void()> onApplyPlacement;
    // The window's pending insertion ended: the view's insert button comes up.
    std::function<void()> onInsertEnded;
    std::function<std::string()> layoutName;

    void TrackChanged(CTrack* track) override;
    void PanelTitleChanged() override;
    void InsertEnded() override
    {
        if (onInsertEnded)
            onInsertEnded();
    }
    void WindowStateSaved() override {}
    void ApplyPanelPlacement() override;
    int RunProgram(const char* program, char* result, int resultSize, const char* variableName,
                   int32_t* variableValue) override;
    void ExecuteBinding(uint32_t verb) override;
    void FillBindingList(CComboBox* combo, uint32_t currentVerb) override;
    void ReadBindingList(CComboBox* combo, uint32_t* verb) override;
    CWnd* GetMessageOwner() override { return nullptr; }
    int GetCurrentTrack() override;
    int EnsureTrack(int track) override;
    int HandleKey(int) override { return 0; }
    void SetDocumentModified() override;
    const char* GetLayoutName() override;
    int IsPlaying() override;
    int IsRecording() override;
    int GetAudioInputCount() override;
    void SetRecordLight(int on) override;
    const char* GetPanelFolder() override;
    int GetMaxUndoSteps() override;
    int GetBaseOctave() override;
    int ShowsWidgetBitmaps() override;
    void SpareB() override {}
    void CommitRecording(CWidgetRecorder* recorder) override;
    int ShowProgress(CView* view, int done, int total, const char* text, int flag) override;
    int GetJoystickSettings() override;
    int IsCompilationEnabled() override;
    int32_t GetSelectionFrom() override;
    int32_t GetSelectionThru() override;
    // The document's play transport; nothing without a document.
    bool IsPlaySong(const CSeq* song) override;
    void SendTrackEventNow(CTrack* track, const CEvent& event) override;
    void SendTrackState(CTrack* track) override;
    void SendAllTrackStates(CSeq* song) override;
    void LiveTouch(CTrack* track, ELive kind, bool hold, int channel, int number) override;
    int GetMidiOutPortCount() override;
    int GetAudioPortCount() override;
    std::string GetPortName(int port) override;
    void SendEventNow(int port, const CEvent& event) override;
    void SendLongMsgToPort(int port, const uint8_t* data, uint32_t length) override;
    void SendMciString(const char* command) override;

private:
    CTunemillDoc* m_document;
    QWidget* m_view;
    std::string m_layoutName;
    std::string m_panelFolder;
};
