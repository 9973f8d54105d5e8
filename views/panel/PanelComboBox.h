// The drop-down list the panel's dialogs hand to the host's binding list.
#pragma once

#include <QComboBox>

class CComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};
