// The frame of one song window inside the main window: caption from the document ("*" while
// modified), the listeners of the active document, and the click that activates a frame, which
// does not reach the view while the eat-first-click option is on.
#pragma once

#include <QMdiSubWindow>

class CTunemillDoc;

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


protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CTunemillDoc* m_doc;
};
