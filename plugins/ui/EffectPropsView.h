// The property view of one live effect in a chain of the song (a track's insert, an aux bus, an
// output): the effect's parameters on our generic page, with the preset row when it can save
// its state. Every change goes to the playing effect at once and marks the song modified. There
// is at most one view per effect; it follows the effect when it moves to another chain and closes
// when the effect leaves the song's chains. In window layouts it is a 72-byte record naming the
// effect by its chain and index, and reattached to it when the layout is loaded. A MIDI track's
// effect is recorded as a track's, by its class, and found again in the track's MIDI chain.
#pragma once

#include "platform/ui/PersistStream.h"
#include "plugins/AudFxFactory.h"
#include "views/base/AppView.h"
#include "views/base/View.h"

#include <memory>
#include <string>

class CPlugInObject;
class CPlugInObjectStream;
class CPlugInParamPage;
class CPresetStore;
class QComboBox;
class QLabel;
class QTabBar;

class CEffectPropsView : public CView, public CAppView, public IAdviseNewPreset {
public:
    enum EIds { kTabsId = 1000, kPresetLabelId = 1001, kPresetComboId = 1002, kSaveId = 1003, kDeleteId = 1004 };
    // Where the effect sits: a track's chain, an aux bus's (effect loop), an output's (master).
    enum EKind { kindTrack = 0, kindLoop = 1, kindMaster = 2 };
    // The console view's command: the views belong to it.
    static constexpr int kViewCommand = 32809;
    static constexpr uint32_t kStateSize = 72;

    explicit CEffectPropsView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CEffectPropsView() override;

    // The open view of the effect (IFxChain::GetEffect: an audio chain's or a MIDI track's);
    // null when none.
    static CEffectPropsView* FindView(uint64_t effect);

    // Shows the effect's pages and enters the view as the effect's; false, with nothing kept,
    // when the effect is not in the song's chains or has no parameters to show.
    bool Attach(uint64_t effect, const FxInfo& info, int kind);
    uint64_t GetEffect() const { return m_effect; }
    int GetKind() const { return m_kind; }
    const FxInfo& GetInfo() const { return m_info; }
    // "Name [location]": the record's name and where the effect sits ("1: Vocal" or "Track 1" for
    // track 0, the aux bus's name, the output's description); the name alone without a location.
    std::string GetTitle() const;

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;
    // The frame's placement, the effect's class, kind, location and index in its chain.
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;

    // Closes the frame from the event loop (the view goes with it).
    void CloseFrame();

    // A preset was loaded: the page shows its values; the song changed.
    void OnNewPreset() override;

    // Test access.
    CPlugInParamPage* GetParamPage() const { return m_page; }
    CPresetStore* GetPresetStore() const { return m_presets.get(); }
    QComboBox* GetPresetCombo() const { return m_combo; }
    QTabBar* GetTabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void Detach();
    void Layout();
    void MarkModified();

    uint64_t m_effect = 0;
    int m_kind = kindTrack;
    FxInfo m_info{};
    std::unique_ptr<CPlugInObject> m_object;
    std::unique_ptr<CPlugInObjectStream> m_stream;
    std::unique_ptr<CPresetStore> m_presets;
    CPlugInParamPage* m_page = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    QRect m_pageRect;
};
