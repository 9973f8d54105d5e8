// The patch chooser: the 128 patch texts of the instrument's list for a bank, unnamed patches by
// their numbers.
#pragma once

#include <QComboBox>

class CPatchCombo : public QComboBox {
public:
    explicit CPatchCombo(QWidget* parent = nullptr);
    ~CPatchCombo() override;

    void Fill(int port, int channel, int bank);
    void SetPatch(int patch);
    int GetPatch();

private:
    int m_patch = 0;
};
