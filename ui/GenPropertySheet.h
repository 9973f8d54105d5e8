// The sheet that hosts the program's property pages: buttons in a column at the right, a preset
// row (combo, Save, Delete) when the sheet has a preset family, an Audition button when it has a
// command that can audition, and no tabs when it holds a single page.
#pragma once

#include "platform/ui/PersistStream.h"
#include "platform/ui/PropertySheet.h"

#include <functional>
#include <memory>

class CGenPropertySheet;
class CPresetStore;
class CTunemillDoc;
class QComboBox;
class QPushButton;

// What the sheet needs of a command it auditions.
class IAuditionCommand {
public:
    virtual ~IAuditionCommand() = default;
    virtual bool CanAudition() { return true; }
    // Plays the command on a short range and undoes it; false when it cannot run.
    virtual bool Audition(QWidget* owner, CGenPropertySheet* sheet, CTunemillDoc* document) = 0;
};

class CGenPropertySheet : public CPropertySheet, public IAdviseNewPreset {
public:
    enum EIds { kPresetComboId = 1448, kSaveId = 1449, kDeleteId = 1450, kAuditionId = 1452 };
    enum EBitmaps { kDeleteBitmap = 329, kSaveBitmap = 331 };

    // family: 16 bytes naming the presets, or null for none; a null title is the empty text.
    CGenPropertySheet(CTunemillDoc* document, const uint8_t* family, IAuditionCommand* command, const QString* title,
                      QWidget* parent, int startPage);
    ~CGenPropertySheet() override;

    void OnNewPreset() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    bool IsAuditioning() const { return m_bAuditioning; }
    CPresetStore* GetPresetStore() const { return m_pPresets.get(); }
    const CRect& GetPageRect() const { return m_pageRect; }

    // How the sheet learns whether the transport plays and stops it (the application's).
    static void SetTransportHooks(std::function<bool()> isPlaying, std::function<void()> stop);
    static bool IsTransportPlaying();
    static void StopTransport();

protected:
    bool OnInitDialog() override;
    bool OnNotify(int id, int code, QWidget* ctrl) override;
    void OnDestroy() override;
    bool OnEraseBkgnd(CDC& dc) override;
    void OnSize(int cx, int cy) override;

private:
    void EnterAudition();
    void LeaveAudition();
    void Audition();
    // Puts the active page back where initialisation measured it (posted after tab changes).
    void PostPlacePage();

    CTunemillDoc* m_pDoc;
    const uint8_t* m_pFamily;
    IAuditionCommand* m_pCommand;
    QPushButton* m_pAudition = nullptr;
    QComboBox* m_pCombo = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pDelete = nullptr;
    bool m_bAuditioning = false;
    std::unique_ptr<CPresetStore> m_pPresets;
};
