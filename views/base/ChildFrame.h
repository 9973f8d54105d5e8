// The frame of one song window inside the main window: caption from the document ("*" while
// modified), the listeners of the active document, and the click that activates a frame, which
// does not reach the view while the eat-first-click option is on.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <string>

class CTunemillDoc;

// The mark every window of a song puts after the song's title while the song is modified.
void AppendModifiedMark(const CTunemillDoc* doc, std::string& title);

class CChildFrame : public QMdiSubWindow {
public:
    class IAdviseSink {
    public:
        virtual ~IAdviseSink() = default;
        virtual void OnActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before) = 0;
    };
    static void AdviseSink(IAdviseSink* sink);
    static void UnadviseSink(IAdviseSink* sink);
    // Tells the listeners (the main window calls it when another frame becomes active).
    static void ActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before);
    static void SetEatFirstClick(bool on);

    CChildFrame(CTunemillDoc* doc, QWidget* view);
    ~CChildFrame() override;

    CTunemillDoc* GetDocument() const { return m_doc; }
    // The document goes before the frame, which is deleted later.
    void ForgetDocument();
    void OnUpdateFrameTitle();

    // The frame's active view, which its commands go to even while the keyboard is outside the
    // frame (a tool bar, a menu): the command target inside it that last had the keyboard, else
    // its song view's main pane.
    QWidget* GetActiveView() const;
    // The frame became the active one, however that happened (a click, the Window menu, Ctrl+Tab,
    // a layout): unless the keyboard is inside it already, its active view takes the keyboard.
    void FocusActiveView();
    // The keyboard moved to a widget inside the frame: the command target it is in becomes the
    // frame's active view.
    void OnFocusInside(QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CTunemillDoc* m_doc;
    QPointer<QWidget> m_activeView;
};
