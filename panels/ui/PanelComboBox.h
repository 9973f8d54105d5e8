// The drop-down list a panel's dialog hands to the host, which fills it with the key bindings'
// verbs and reads the chosen one back (the host interface names it; the panels' model stays
// free of Qt).
#pragma once

#include <QComboBox>

class CComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};
