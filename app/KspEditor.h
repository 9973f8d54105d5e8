// The KSP editor: a program's text in a plain-text view (CKspView) inside an MDI child frame with
// Run, Record and Stop (CKspViewFrame). It runs the program on a song window's song, keeps the
// line's indentation on Enter, shows the "(" a typed ")" closes, and records what the user does
// in song windows as KSP forms at its caret.
#pragma once

#include "ksp/KspDoc.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <functional>
#include <string>

class CTunemillDoc;
class QAction;
class QMouseEvent;
class QTimer;

inline constexpr int kKspViewTitleText = 16703;    // "KSP view"
inline constexpr int kKspRecordStartText = 16704;
inline constexpr int kKspRecordEndText = 16705;
inline constexpr int kKspNoSongText = 17379;
inline constexpr int kKspGeneralHelpContext = 98424;

class CKspView : public QPlainTextEdit {
public:
    // tabSize in characters, kissTime the parenthesis flash in milliseconds (0: none).
    CKspView(CKspDoc& doc, int tabSize, int kissTime, QWidget* parent);
    ~CKspView() override;

    // Run: nothing while the transport plays; warning 17379 without a song window; otherwise the
    // text runs on that window's song.
    void OnRun();
    void OnRecord();
    void OnStopRecording();
    bool IsRecording() const;
    // F1's word: from the caret over "(", back to a blank or "(", on to a blank or ")".
    std::string HelpWord();
    // The document takes the text (before a save or a run).
    void UpdateDocument();
    // The whole of the document's text in the view now. Showing the view puts in the first screen
    // of it and the rest in slices from the event loop, so a big program is on screen at once;
    // anything that reads or changes the text calls this first. Only the blocks on screen are laid
    // out; a new width lays none out again.
    void FillText();
    bool IsFilled() const { return m_fill == Fill::Done; }

    // The program's help entry: the word, or "" with a context. Nothing opens by default.
    static void SetHelpHook(std::function<void(const std::string& word, int context)> hook);

    std::function<void()> onStateChanged;  // the title and the buttons follow

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FlashMatch();
    // The caret back where the flash took it from; nothing when no flash is showing.
    void EndFlash();
    void InsertLine(const std::string& text);
    // Filling: the text taken and its first screen put in; up to `lines` more lines at the
    // document's end; the end of it (undo on, changes mark the document).
    void BeginFill();
    void AppendPending(int lines);
    void EndFill();

    CKspDoc& m_doc;
    int m_kissTime;
    QTimer* m_flashTimer = nullptr;
    int m_flashReturn = -1;  // the caret's place during a flash, -1 without one
    enum class Fill { None, Slicing, Done };
    Fill m_fill = Fill::None;
    size_t m_pendingAt = 0;  // how far into the document's text the fill has gone
    int m_sliceLines = 2048;
    QTimer* m_fillTimer = nullptr;
};

class CKspViewFrame : public QMdiSubWindow {
public:
    // The document as loaded (or a new program's).
    explicit CKspViewFrame(CKspDoc doc, QWidget* parent = nullptr);

    // The view, its text filled.
    CKspView* View() const
    {
        m_view->FillText();
        return m_view;
    }
    // The view as it is: its text may still be going in.
    CKspView* ViewFilling() const { return m_view; }
    CKspDoc& Document() { return m_doc; }
    // "<title>[*] - KSP view".
    void UpdateTitle();
    bool Save(const std::string& path);
    // File > Save (saveAs false) and Save As: a program without a file, or Save As, asks for one
    // in the KSP folder. False when nothing was saved.
    bool SaveCommand(bool saveAs);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateButtons();

    CKspDoc m_doc;
    CKspView* m_view = nullptr;
    QAction* m_run = nullptr;
    QAction* m_record = nullptr;
    QAction* m_stop = nullptr;
};

// A new program ("") or the file in a new editor window of the main frame; null when the file
// cannot be read (warned).
CKspViewFrame* OpenKspEditor(const std::string& path);
// The song the editor's Run and Record work on: the active song window's, else the first song
// window (which is then activated); null when no song is open.
CTunemillDoc* KspFindSongWindow();
// The editor that is the main frame's active window; null when another window is.
CKspViewFrame* ActiveKspEditor();
