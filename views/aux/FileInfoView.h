// The file information view: the song's seven texts (title, subtitle, instructions, author,
// copyright, keywords, comments) in labelled fields, "Stats..." for the file statistics, and
// printing. One per document; the song's show-information flag records whether it was open (and
// not minimised) at the last save, so that the song reopens with it.
#pragma once

#include "resources/CommandIds.h"
#include "ui/print/PrintJob.h"
#include "views/base/AppView.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"

#include <QFont>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

class CFileInfoView : public CView, public CAppView, public CCmdTarget, public IPrintView {
public:
    static constexpr int kFieldCount = 7;

    explicit CFileInfoView(CTunemillDoc* doc);
    ~CFileInfoView() override;
    // The document's view, null when it has none.
    static CFileInfoView* FindFor(const CTunemillDoc* doc);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return ID_FILE_INFO; }
    void GetFrameTitle(std::string& title) override;
    bool TakesOwnKeys() override { return true; }
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    // Before a save: the flag (cleared when minimised) and the fields into the song.
    void StoreInSong() override;
    // The remembered field keeps the focus whatever the frame's state does to it.
    void ShowFrameState(int state) override;
    void OnUpdate(CView*, int, intptr_t) override {}
    void OnInitialUpdate() override;

    // Field 0..5 a line, 6 the comments.
    QWidget* GetField(int index) const;
    QString GetFieldText(int index) const;
    void SetFieldText(int index, const QString& text);
    int GetFocusIndex() const { return m_focusIndex; }
    void FillFields();
    void StoreFields();
    void ShowStatistics();

    bool OnCmdMsg(int id, CCmdUI* ui) override;
    void OnPreparePrinting(SPrintInfo& info) override;
    bool OnBeginPrinting(SPrintInfo& info) override;
    void OnPrint(SPrintInfo& info) override;
    QString GetPrintTitle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void LayOut();
    void FocusField(int index);
    void CloseView();
    void OnFieldChanged();
    // The page's smallest size, below which the window scrolls it.
    QSize MinimumPageSize() const;

    bool m_filling = false;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_labels[6] = {};
    QLineEdit* m_lines[6] = {};
    QPlainTextEdit* m_comments = nullptr;
    QPushButton* m_stats = nullptr;
    int m_labelWidth = 0;
    int m_focusIndex = 0;

    // Printing: the comment lines of each page, laid out once per job.
    QFont m_printFont;
    int m_printLineHeight = 0;
    int m_valueX = 0;
    std::vector<std::vector<QString>> m_printPages;
    int m_lastPage = 0;
};
