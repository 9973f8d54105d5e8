// Binders between one property and one dialog control, chosen by the control's class and style.
#pragma once

#include <memory>

class CProperty;
class CPropEditCtrl;
class CSeq;
class QWidget;

class CDlgItem {
public:
    explicit CDlgItem(CProperty* prop) : m_pProp(prop) {}
    virtual ~CDlgItem() = default;
    CDlgItem(const CDlgItem&) = delete;
    CDlgItem& operator=(const CDlgItem&) = delete;

    virtual void Attach(int id, QWidget* dialog, CSeq* song) = 0;
    // Whether the control's content is acceptable; the property is not changed.
    virtual bool Validate(int id, QWidget* dialog, CSeq* song) = 0;
    // save true: control to property; false: property to control.
    virtual void Exchange(bool save, int id, QWidget* dialog, CSeq* song) = 0;

protected:
    CProperty* m_pProp;  // not owned
};

// An edit field: typed through a CPropEditCtrl, with a spin when the property steps.
class CDlgItemEdit : public CDlgItem {
public:
    explicit CDlgItemEdit(CProperty* prop);
    ~CDlgItemEdit() override;

    void Attach(int id, QWidget* dialog, CSeq* song) override;
    bool Validate(int id, QWidget* dialog, CSeq* song) override;
    void Exchange(bool save, int id, QWidget* dialog, CSeq* song) override;
    CPropEditCtrl* GetEditCtrl() const { return m_pEdit.get(); }

private:
    std::unique_ptr<CPropEditCtrl> m_pEdit;
};

// A check box: its state (0, 1, 2 for indeterminate) travels as a number.
class CDlgItemCheckBox : public CDlgItem {
public:
    using CDlgItem::CDlgItem;
    void Attach(int, QWidget*, CSeq*) override {}
    bool Validate(int, QWidget*, CSeq*) override { return true; }
    void Exchange(bool save, int id, QWidget* dialog, CSeq* song) override;
};

// A group of radio buttons from the bound one up to the next group start; the value is the checked
// button's number (-1 when none is checked).
class CDlgItemRadioGroup : public CDlgItem {
public:
    using CDlgItem::CDlgItem;
    void Attach(int, QWidget*, CSeq*) override {}
    bool Validate(int, QWidget*, CSeq*) override { return true; }
    void Exchange(bool save, int id, QWidget* dialog, CSeq* song) override;
};

// A slider over the property's range; a vertical one has its maximum at the top.
class CDlgItemSlider : public CDlgItem {
public:
    using CDlgItem::CDlgItem;
    void Attach(int id, QWidget* dialog, CSeq* song) override;
    bool Validate(int, QWidget*, CSeq*) override { return true; }
    void Exchange(bool save, int id, QWidget* dialog, CSeq* song) override;

private:
    int m_min = 0;
    int m_max = 0;
};
