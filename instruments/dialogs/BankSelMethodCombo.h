// The bank-select method chooser: the four methods, with a "*" after the one that the instrument
// at the combo's port and channel uses.
#pragma once

#include <QComboBox>

class CBankSelMethodCombo : public QComboBox {
public:
    explicit CBankSelMethodCombo(QWidget* parent = nullptr);
    ~CBankSelMethodCombo() override;

    void Fill(int port, int channel);
    void SetMethod(int method);
    int GetMethod();

    // The method of the instrument at the combo's port and channel, -1 before Fill.
    int GetInstrumentMethod() const;

private:
    int m_method = 0;
    int m_port = -1;
    int m_channel = -1;
};
