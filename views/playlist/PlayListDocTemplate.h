// The play list's document template: one play list at a time in one window, none opened while
// the transport runs, a second closing the first; saving, and the question about a modified list.
// It is the IPlayListLink the program talks to, installed as the program starts.
#pragma once

#include "views/base/PlayListLink.h"

#include <functional>
#include <memory>
#include <string>

class CPlayListDoc;
class CPlayListViewFrame;

class CPlayListDocTemplate : public IPlayListLink {
public:
    // The document string: "\nPlay List\nPlay List\nPlay List Sets (*.SET)\n.SET\n...".
    static constexpr int kResourceId = 373;

    CPlayListDocTemplate();
    ~CPlayListDocTemplate() override;

    int NotifyTransport(int code) override;
    bool OpenPlayList(const std::string& path) override { return OpenDocumentFile(path) != nullptr; }
    bool CanCloseMainWindow() override { return SaveModified(); }

    // A new list (empty path) or a ".SET" file in the list's window; null while the transport
    // runs (without a message), when the open list's saving was cancelled or the file unreadable.
    CPlayListDoc* OpenDocumentFile(const std::string& path);
    CPlayListDoc* GetDocument() const { return m_doc.get(); }
    CPlayListViewFrame* GetFrame() const { return m_frame; }
    // The list's name in captions and questions: its file name, or "Play List".
    std::string GetTitle() const;

    // Asks whether to save a modified list; false when the user cancels or the save fails.
    bool SaveModified();
    // Save (a name is asked when the list has none) or Save As.
    bool DoSave(bool askName);
    // Closes the window and the document; askSave offers a modified list for saving first.
    bool CloseDocument(bool askSave);

    // Tests answer the name a save asks for ("" cancels).
    using SaveNameHook = std::function<std::string(const std::string& suggested)>;
    static void SetSaveNameHook(SaveNameHook hook);

private:
    std::unique_ptr<CPlayListDoc> m_doc;
    CPlayListViewFrame* m_frame = nullptr;
};

// The single template, made on the first call.
CPlayListDocTemplate* GetPlayListDocTemplate();
