// The mixing console of one song document: a row of strips, one per MIDI track, in a scrolling
// pane. It builds and rebuilds them from the song and the document's hints, lays them out, keeps
// their shared pictures and font, records their movements as the console model, and offers what
// the strips call back (value display, touch, current track, focus travel).
#pragma once

#include "QRVUtil/ScheduleThread.h"
#include "console/ConsoleGroup.h"
#include "console/ConsoleItems.h"
#include "console/ConsoleModel.h"
#include "engine/AudioInputArming.h"
#include "platform/ui/SysColor.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"

#include <QFont>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CAuxStripContainer;
class COffscreenDC;
class CStrip;
class CTrackStrip;
class IConsoleToolBar;
class IPlayTransport;
class QMenu;
class QAction;
class QScrollArea;

class CConsoleView : public CView,
                     public CAppView,
                     public CCmdTarget,
                     public CConsoleModel,
                     public IScheduleClient,
                     public CChildFrame::IAdviseSink {
public:
    static constexpr int kViewId = 32809;

    explicit CConsoleView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CConsoleView() override;

    // The console of the document; null when none.
    static CConsoleView* FromDocument(const CTunemillDoc* doc);
    // The control surface's bank in every console's tool bar.
    static void ShowSurfaceBank(int firstTrack, int mainBus);

    // CAppView.
    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return kViewId; }
    void GetFrameTitle(std::string& title) override;
    // The 92-byte layout record: the frame's placement, the view options, the counts.
    static constexpr uint32_t kLayoutRecordSize = 92;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    // The console's items in the song: written before every save and when the console goes,
    // read at the initial update.
    void StoreInSong() override;
    void StoreStateInSong();
    // Takes the items back: strips shown or hidden, meters, groups, remote settings, snap-to.
    void ReadStateFromSong();
    // Takes the items back: strips shown or hidden, meters, groups, remote settings, snap-to.
    // The frame stays while this is the active console and it monitors inputs or records moves.
    bool CanCloseFrame() override;

    // CView.
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // CConsoleModel.
    int GetStripCount() const override { return static_cast<int>(m_strips.size()); }
    IConsoleStrip* GetStripAt(int index) const override;
    CStrip* GetStrip(int index) const { return m_strips[static_cast<size_t>(index)].strip.get(); }
    CTrackStrip* FindTrackStrip(int track) const;

    // What strips ask.
    QWidget* GetStripPane() const { return m_pane; }
    const QFont& GetConsoleFont() const { return m_font; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetAverageCharWidth() const { return m_charWidth; }
    int GetScreenHeight() const;
    // The cached background picture of a kind (0 to 10) for the window's size; null for others.
    COffscreenDC* GetStripBackground(int kind, QWidget* window);
    // The summed widths of the visible strips before the strip.
    int GetStripOffset(const CStrip* strip) const;
    void SetCurrentStrip(CTrackStrip* strip);
    CTrackStrip* GetCurrentStrip() const { return m_currentStrip; }
    void ShowControlValue(CConsoleControl* control, int controller, int port, int channel);
    void ShowControlGain(CConsoleControl* control);
    void FocusNextStrip(CStrip* strip);
    void FocusPreviousStrip(CStrip* strip);
    CConsoleControl* FindControl(int kind, int controlId, int identity) const;
    // The gain of a control's value for the value display and the tips, and its text.
    static double ValueToGain(CConsoleControl* control, float value);
    static QString FormatGain(double gain);

    // Building and layout.
    bool BuildStrips();
    void RebuildTrackStrip(int track);
    void RemoveTrackStrip(int track);
    void SortStrips();
    void ShiftTrackStrips(int first, int count);
    void RemapTrackStrips(const int16_t* table);
    void Relayout();
    void FitFrameToStrips();
    int GetTotalWidth() const { return m_totalWidth; }
    int GetStripHeight() const { return m_stripHeight; }
    IConsoleToolBar* GetToolBar() const { return m_toolBar; }
    // The last text the value display was given (for tests and a missing tool bar alike).
    const QString& GetShownValueText() const { return m_shownValue; }
    CAuxStripContainer* GetAuxContainer() const { return m_auxContainer; }
    void OnAutomationTrackChanged(int track) override;
    void ResetOtherMeters(CStrip* strip);

    // Meters, the meter timer and input monitoring.
    static constexpr int kMeterPeriodMsec = 40;
    void StartMeterTimer();
    bool StopMeterTimer();
    bool IsMeterTimerRunning() const { return m_meterTimer.load() != 0; }
    // Stops the view's timer for its life and starts it again when it ran.
    class CMeterTimerPause {
    public:
        explicit CMeterTimerPause(CConsoleView* view) : m_view(view), m_was(view->StopMeterTimer()) {}
        ~CMeterTimerPause()
        {
            if (m_was)
                m_view->StartMeterTimer();
        }
        CMeterTimerPause(const CMeterTimerPause&) = delete;
        CMeterTimerPause& operator=(const CMeterTimerPause&) = delete;

    private:
        CConsoleView* m_view;
        bool m_was;
    };
    void OnScheduleTimer(uint32_t timerId) override;
    int AcquireInputMonitor();
    void ReleaseInputMonitor();
    void BeginInputChange();
    void EndInputChange();
    void ResumeInputMonitor(bool markActive);
    void SuspendInputMonitor();
    void StartTrackMeters();
    void StopTrackMeters();
    void ApplyMeterOptions();
    void OnTransportHook(ETransportHook hook) override;
    void OnActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before) override;
    bool IsInputMonitorRequested() const override { return m_monitorRequested; }
    bool IsInputMonitorActive() const { return m_monitorActive.load(); }
    // The document's transport: playback, the audio channels and meters, input monitoring. Also
    // read on the schedule thread for the meters (the document stays for the view's life).
    IPlayTransport& Transport() const;
    bool IsInputMonitorOn() const override { return m_monitorActive.load(); }
    int GetArmedStripCount() const { return m_armedStrips; }
    int GetSuspendCount() const { return m_suspend.load(); }
    // The first console whose monitoring is on; null when none.
    static CConsoleView* FirstMonitoringConsole();
    // Meter options: playback meters, record meters, peaks only.
    void SetMeterOptions(bool playback, bool record, bool peaksOnly);
    bool GetPlaybackMeters() const { return m_playbackMeters; }
    bool GetRecordMeters() const { return m_recordMeters; }
    bool GetPeaksOnly() const { return m_peaksOnly; }
    // Shows or hides one strip and lays the console out again.
    void SetStripShown(CStrip* strip, bool shown);
    // Ticks run so far (for tests), and an observer of each strip's levels as the tick hands
    // them on (schedule thread; tests only).
    int GetTickCount() const { return m_ticks.load(); }
    using MeterObserver = void (*)(const CStrip* strip, float left, float right);
    static void SetMeterObserver(MeterObserver observer);

    // One line per strip (kind, identity, x, width, the controls' values), for tests.
    std::string DumpState() const;

    // Groups: twelve of controls, twelve of buttons.
    CConsoleGroupMgr* GetGroup(int index) const;
    CConsoleGroupMgr* GetButtonGroup(int index) const;

    // The menus strips and controls open (the strip or control becomes the context one); each
    // runs its command on the view. A test hook answers in place of the user: it gets the menu
    // and the point and gives the chosen action or null.
    void ShowStripContextMenu(CStrip* strip, const QPoint& global);
    void ShowControlContextMenu(CConsoleControl* control, const QPoint& global);
    void ShowButtonContextMenu(CConsoleControl* control, const QPoint& global);
    using MenuHook = std::function<QAction*(QMenu* menu, const QPoint& global)>;
    static void SetMenuHook(MenuHook hook);
    CStrip* GetContextStrip() const { return m_contextStrip; }
    CConsoleControl* GetContextControl() const { return m_contextControl; }
    bool GetShowKind(int index) const { return index >= 0 && index < 4 && m_showKind[static_cast<size_t>(index)]; }
    bool GetFollowAutomation() const { return m_followAutomation; }
    // A MIDI (kind 0) or audio (kind 1) track at the number, before it or after it, as one undo
    // step; false, changing nothing, while playing, when the last track would be pushed off, or
    // when a step fails.
    bool InsertTrack(int number, int kind, bool before);
    // To the console's trace: the dump, and where the volume faders and the Record Automation
    // button are on the screen (for tests that drive the program from outside).
    void TraceState() const;
    void TraceGeometry() const;
    // After a command the view ran: the tool bar's checkable buttons as "id=0|1".
    void TraceToolBar(int command) const;

private:
    struct SStripInfo {
        std::unique_ptr<CStrip> strip;
        bool hiddenByKind = false;
        bool visible = true;
    };

    std::unique_ptr<CStrip> MakeTrackStrip(CTrack* track);
    bool BuildBusStrips();
    bool CreateStripWindow(CStrip* strip, int x, int width);
    void PlaceStrips();
    void ForwardHint(CView* sender, int hint, intptr_t arg);
    void OnRecordAutomation(int id);
    void OnUpdateRecordAutomation(CCmdUI* ui);
    void OnSnapshot(int id);
    void OnToggleKind(int id);
    void OnUpdateToggleKind(CCmdUI* ui);
    void OnModuleManager(int id);
    void OnGroupProperties(int id);
    void OnToggleMeters(int id);
    void OnUpdateToggleMeters(CCmdUI* ui);
    void OnToggleFollowAutomation(int id);
    void OnUpdateFollowAutomation(CCmdUI* ui);
    void OnHideModule(int id);
    void OnAddTrack(int id);
    void OnUpdateAddAudioTrack(CCmdUI* ui);
    void OnSetCurrentTrack(int id);
    void OnGroupCommand(int id);
    void OnButtonGroupCommand(int id);
    void OnUngroup(int id);
    void OnSetStartOrEnd(int id);
    void OnSetSnapTo(int id);
    void OnEditAutomationData(int id);
    void OnRemoteControl(int id);
    void OnUpdateContextCommand(CCmdUI* ui);
    // The visible strips changed: lay out and fit the frame.
    void AfterModuleChange();
    void MarkDocumentModified();
    void CreateGroups();
    void RunMenu(QMenu* menu, const QPoint& global);
    // "Hide Module" and "Add Track" for the strip, with "Set As Current Track" on top.
    void RunStripMenu(CStrip* strip, const QPoint& global, bool withCurrentTrack);
    void StoreGroups(SConsoleGroups& groups) const;
    void LoadGroups(const SConsoleGroups& groups);
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // The stored strip records give their strips' flags and meter settings.
    void ApplyStripInfo();
    // Strips of a kind that is not shown are hidden with it, and come back with it.
    void ApplyKindVisibility();

    mutable std::recursive_mutex m_lock;
    std::vector<SStripInfo> m_strips;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pane = nullptr;
    IConsoleToolBar* m_toolBar = nullptr;
    bool m_created = false;
    int m_totalWidth = 0;
    int m_stripHeight = 0;
    CTrackStrip* m_currentStrip = nullptr;
    COLORREF m_midiColor;
    COLORREF m_audioColor;
    COLORREF m_auxColor;
    COLORREF m_mainColor;
    CAuxStripContainer* m_auxContainer = nullptr;
    std::vector<std::string> m_auxNames;
    // Meters and monitoring: the tick's buffer (made at the build), the timer, the flags.
    std::vector<float> m_meterBuffer;
    std::atomic<uint32_t> m_meterTimer{0};
    std::atomic<int> m_ticks{0};
    bool m_monitorRequested = false;
    std::atomic<bool> m_monitorActive{false};
    std::atomic<int> m_suspend{0};
    int m_armedStrips = 0;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_recording{false};
    bool m_playbackMeters = true;
    bool m_recordMeters = true;
    bool m_peaksOnly = false;
    // The inputs the console arms for monitoring, reached through its document's transport.
    class CTransportInputs final : public IAudioInputs {
    public:
        explicit CTransportInputs(const CConsoleView& view) : m_view(view) {}
        int GetInputCount() const override;
        std::string GetInputDescription(int input) const override;
        void ArmRecord(int input, int track, bool arm) override;
        void SetInputMonitorOutput(int input, int output) override;
        int AudioOutputOfPort(int port) const override;

    private:
        const CConsoleView& m_view;
    };
    CTransportInputs m_transportInputs{*this};
    CAudioInputArming m_inputs{m_transportInputs};
    QFont m_font;
    int m_lineHeight = 8;
    int m_charWidth = 4;
    std::array<std::unique_ptr<COffscreenDC>, 11> m_backgrounds;
    QString m_shownValue;
    // What the song's items held: the strip records until the first layout is read, the
    // remote-control records until the console edits them.
    std::vector<SStripRecord> m_storedStrips;
    bool m_storedCurrent = false;
    // Which kinds show: MIDI tracks, audio tracks, aux buses, mains.
    std::array<bool, 4> m_showKind{true, true, true, true};
    bool m_followAutomation = true;
    std::array<std::unique_ptr<CConsoleGroupMgr>, CConsoleGroupMgr::kGroupCount> m_groups;
    std::array<std::unique_ptr<CConsoleGroupMgr>, CConsoleGroupMgr::kGroupCount> m_buttonGroups;
    CStrip* m_contextStrip = nullptr;
    CConsoleControl* m_contextControl = nullptr;
};
