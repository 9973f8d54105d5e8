// "Insert Series of Controllers": a ramp of pitch-wheel, controller, RPN or NRPN values over a
// time range. The number is chosen by name from the instrument of the first selected track.
#pragma once

#include "ui/GenDialog.h"

class CInstrument;
class CNameList;
class CSelection;
class QComboBox;
struct SeriesOfControllersOptions;

class CSeriesOfControllersDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 237,
        kFromId = 1200,
        kThruId = 1201,
        kNumberId = 1196,
        kChannelId = 1197,
        kBeginId = 1198,
        kEndId = 1199,
        kWheelId = 1193,
        kControllerId = 1153,
        kRpnId = 1194,
        kNrpnId = 1195,
    };

    CSeriesOfControllersDlg(SeriesOfControllersOptions& options, CSelection* selection, QWidget* parent = nullptr);

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    CInstrument* GetInstrument() const { return m_instrument; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CNameList* Names(int kind) const;
    int CheckedKind() const;
    void FillNumbers();
    QComboBox* NumberCombo() const;

    SeriesOfControllersOptions& m_options;
    CSelection* m_selection;
    CInstrument* m_instrument = nullptr;
};
