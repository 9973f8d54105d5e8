// The base of every song view's widget: it knows its document and hears the document's hints.
#pragma once

#include <QWidget>

#include <cstdint>

class CTunemillDoc;

class CView : public QWidget {
public:
    explicit CView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CView() override;

    CTunemillDoc* GetDocument() const { return m_doc; }
    // The document goes before the view, which is deleted later.
    void ForgetDocument();

    // Once, after the view's frame is made and shown.
    virtual void OnInitialUpdate() {}
    // A hint from the document (the hint table is the document's); repaints by default.
    virtual void OnUpdate(CView* sender, int hint, intptr_t arg);

private:
    CTunemillDoc* m_doc;
};
