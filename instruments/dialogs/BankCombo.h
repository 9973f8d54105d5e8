// The bank chooser: "---" and every bank that the instrument at a port and channel names a
// patch list for, as "bank-list name"; the edit field takes any bank number.
#pragma once

#include <QComboBox>

class CBankCombo : public QComboBox {
public:
    explicit CBankCombo(QWidget* parent = nullptr);
    ~CBankCombo() override;

    void Fill(int port, int channel);
    void SetBank(int bank);
    // The bank that the edit field names: its leading number (at most 16383), else -1.
    int GetBank();

    static constexpr int MaxBank = 16383;

private:
    int m_bank = -1;
};
