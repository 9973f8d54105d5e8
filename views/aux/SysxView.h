// The sysx view: the 256 system-exclusive bank slots of a song, one row a slot (number, name,
// length, auto-send mark, port), and five buttons beside the list: Send, Send All, Auto, Port and
// Delete, with the keys S, L, A, P and D. Rows are drawn from the song's banks whenever the list
// paints; the view changes a bank's auto-send mark and port and deletes banks, nothing else.
#pragma once

#include "views/base/AppView.h"
#include "views/base/View.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QString>

class CSeq;
class CSysxBank;
class QListView;
class QPushButton;

// The texts of one row as it is painted.
struct SSysxRowTexts {
    QString number;   // "%3d"
    QString name;     // cut to 119 characters, or "<empty>"
    QString length;   // "%7u", 0 for an empty slot
    bool checked = false;
    QString autoText; // "--" when no check mark is drawn
    QString port;     // port + 1; empty for an empty slot
};

// 256 rows that hold nothing themselves: row i is slot i of the song.
class CSysxBankModel : public QAbstractListModel {
public:
    static constexpr int kSlots = 256;
    static constexpr int kShownNameLength = 119;

    explicit CSysxBankModel(CSeq* song, QObject* parent) : QAbstractListModel(parent), m_song(song) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : kSlots; }
    QVariant data(const QModelIndex& index, int role) const override;

    CSysxBank* BankAt(int slot) const;
    SSysxRowTexts RowTexts(int slot) const;
    void RefreshRow(int slot);
    void RefreshAll();

private:
    CSeq* m_song;
};

// Paints a row from the model's bank when the row is painted.
class CSysxRowDelegate : public QStyledItemDelegate {
public:
    explicit CSysxRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CSysxView : public CView, public CAppView {
public:
    enum { kListId = 0, kSendId = 1, kSendAllId = 2, kAutoId = 3, kPortId = 4, kDeleteId = 5 };
    static constexpr int kPortHelpId = 513;

    explicit CSysxView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CSysxView() override;

    static CSysxView* FindFor(const CTunemillDoc* doc);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    void OnInitialUpdate() override;
    // Rows are drawn from the banks at every paint: hints change nothing here.
    void OnUpdate(CView*, int, intptr_t) override {}

    // The five buttons' commands on the selected slot.
    void OnCommand(int id);
    // One bank; true when it went out whole.
    bool SendBank(int slot);
    void SendAllBanks();
    void RefreshRows(int slot);
    void UpdateButtons(int slot);

    int GetSelectedSlot() const;
    void SelectSlot(int slot);
    QListView* GetList() const { return m_list; }
    CSysxBankModel* GetModel() const { return m_model; }
    QPushButton* GetButton(int id) const;
    QSize GetInitialFrameSize() const { return m_initialFrame; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    CSeq* GetSong() const;
    // The accelerator of a key; 0 when none.
    static int CommandOfKey(const QKeyEvent* e);
    void EditPort(CSysxBank* bank, int slot);
    void DeleteBank(CSysxBank* bank, int slot);
    void SetModified();

    CSeq* m_song;
    QListView* m_list = nullptr;
    CSysxBankModel* m_model = nullptr;
    QPushButton* m_buttons[5] = {};
    QSize m_initialFrame;
};
