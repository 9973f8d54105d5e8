// A window that looks like a read-only edit box (toolbar time fields, strip name fields): it shows
// a text, takes the focus and reports clicks and keys to its owner, which usually opens a real
// editor in its place.
#pragma once

#include "platform/ui/Wnd.h"

#include <QFont>
#include <QString>

enum { WS_EX_CLIENTEDGE = 0x200 };
// Edit alignment styles (the low bits).
enum EEditStyle { ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2 };

// A window that gives the edits inside it their colours: the nearest ancestor implementing it is
// asked whenever an enabled edit without the focus paints. True when it set the colours.
class IEditColorTarget {
public:
    virtual ~IEditColorTarget() = default;
    virtual bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) = 0;
};

class CFakeEdit : public CWnd {
public:
    enum ENotify { kClicked = 0, kKeyDown = 0x100, kChar = 0x102 };

    CFakeEdit();
    ~CFakeEdit() override;

    bool Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id);
    // WS_EX_CLIENTEDGE: the edit draws its own sunken edge instead of a platform border.
    bool CreateEx(unsigned exStyle, const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id);

    // The last key code (Qt::Key) or the last character typed.
    int GetLastKey() const { return m_lastKey; }
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    void SetFont(const QFont& font, bool redraw = true);
    QFont GetFont() const { return m_font; }
    bool HasOwnBorder() const { return m_bOwnBorder; }
    bool IsFocused() const { return m_bFocused; }

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    QFont m_font;
    bool m_bOwnBorder = false;
    bool m_bFocused = false;
    int m_lastKey = 0;
    unsigned m_style = 0;
    QString m_text;
};
