// The Fade/Envelope dialog (Crossfade in crossfade mode): a stock shape by name, Reset, and the
// envelope drawn in its control.
#pragma once

#include "editing/FadeEnvelope.h"
#include "platform/ui/Dialog.h"

#include <vector>

class CEnvelopeCtl;

class CFadeEnvelopeDlg : public CDialog {
public:
    enum { kTemplateId = 242, kNameId = 1044, kResetId = 1223, kEnvelopeId = 1224 };

    // The points to start from and the stock type shown.
    CFadeEnvelopeDlg(std::vector<SEnvPoint> points, int type, bool crossfade, QWidget* parent = nullptr);

    // After OK: the envelope and the stock type last chosen.
    const std::vector<SEnvPoint>& GetPoints() const { return m_points; }
    int GetType() const { return m_type; }
    CEnvelopeCtl* GetEnvelope() const { return m_envelope; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void LoadSelected();

    std::vector<SEnvPoint> m_points;
    int m_type;
    bool m_crossfade;
    CEnvelopeCtl* m_envelope = nullptr;
};

// The dialog for a fade or crossfade command: its points and stock type in and out; true on OK.
bool RunFadeEnvelope(class CCommand& command, class CSelection* selection);
