// The base of the toolbars that carry value fields beside their buttons: the fields and lists sit
// in separator slots, report their clicks to the bar and take their colours from it, and their
// tips come from the bar's own tool-tip control.
#pragma once

#include "app/bars/FlatBar.h"
#include "platform/ui/Rect.h"
#include "ui/FakeEdit.h"
#include "ui/OurToolTipCtrl.h"

class QComboBox;

class CValueBar : public CFlatBar, public IEditColorTarget {
public:
    CValueBar(const QString& caption, int controlId, QWidget* parent);
    ~CValueBar() override;

    // Loads the buttons and makes the controls; false when a part cannot be made.
    virtual bool Create() = 0;
    // The class library's colours: none of the bar's own.
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;
    const COurToolTipCtrl& GetToolTips() const { return m_toolTips; }

    // The interface font's average character width and line height.
    static int CharWidth();
    static int LineHeight();

protected:
    // A field in the slot from x over width pixels: client edge, right-aligned, the given text.
    CFakeEdit* AddField(QWidget* slot, int x, int width, const char* text, int id, const QString& tip);
    // A time range's two fields, From and Thru, side by side in a 22-character slot at position;
    // the Thru field's id follows the From field's. False when either cannot be made.
    bool AddTimeRangeFields(int position, int fromId, const QString& fromTip, const QString& thruTip,
                            CFakeEdit*& from, CFakeEdit*& thru);
    // The list given back the keyboard when it closes.
    QComboBox* AddList(QWidget* slot, int x, int width, int droppedLines, int id, const QString& tip);
    // Colours of a field on black: cyan or another text colour.
    static bool OnBlack(COLORREF textColour, COLORREF& text, COLORREF& background);

    COurToolTipCtrl m_toolTips;
};
