/*
 * Runs the panels' modal dialogs: controls are filled from records when the dialog opens and read
 * back on OK. Run installs the dialog's song as the library-wide field song, because formatting
 * and parsing of time values look it up there, and puts the former one back afterwards.
 * OnInitDialog fills the controls and then wraps the numeric edits in property edit controls. OnOK
 * works in two passes, a trial read into a copy of the records and then the store, so a bad field
 * leaves the caller's values untouched. Records hold plain numbers themselves but only point to
 * text, byte and track-set values, which the store pass writes directly. The input boxes at the
 * end build a one-record dialog in code and use the same path.
 */
#include "panels/dialogs/PanelDialog.h"

#include "QRVUtil/Dict.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/dialogs/PanelFieldProp.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/PanelMetrics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "props/Variant.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/PropEditCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
// Rows in a track list, counting the leading none row when there is one.
constexpr int kTrackListSize = 256;
constexpr int kMaxWarning = 128;

// Kinds whose value is a number typed into a line edit. Kinds 1 to 14 lie together, and the two
// bank kinds were numbered after the list, check, radio and text kinds, so they are tested by
// name.
bool IsEditKind(int kind)
{
    return (kind >= kFieldInt && kind <= kFieldTime) || kind == kFieldBank14 || kind == kFieldBank;
}

// Tests the unresolved kind, so the indirect time kind has to be named beside the two it can stand
// for. Beat ticks and tick offsets do not count as time here.
bool IsTimeKind(int kind)
{
    return kind == kFieldMbt || kind == kFieldSmpte || kind == kFieldTime;
}

// The rows of a track list: the number at half a character, the name at five characters.
class CTrackListDelegate : public QStyledItemDelegate {
public:
    // The none flag must agree with how the list was filled, since painting works out the track
    // from the row number alone and ignores the entry's text.
    CTrackListDelegate(QObject* parent, CSeq* song, bool none) : QStyledItemDelegate(parent), m_song(song), m_none(none) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), IPanelMetrics::Get().GetLineHeight() + 2};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        // Selection takes precedence over the disabled colour, so a selected row in a disabled
        // list still gets the highlighted text colour.
        p->setPen(selected ? pal.highlightedText().color()
                           : (enabled ? pal.text().color() : pal.color(QPalette::Disabled, QPalette::Text)));
        const int avg = IPanelMetrics::Get().GetAvgCharWidth();
        QRect r = option.rect;
        int i = index.row();
        // The none row pushes the tracks down by one. Row 5 then becomes track index 4 and is
        // drawn as number 5; without the none row, row 5 is index 5 and is drawn as 6.
        if (m_none) {
            if (i == 0) {
                // Returns early, so the none row gets neither a number nor the dotted focus frame.
                p->drawText(r.adjusted(avg / 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, PanelResString(kStrPanelTrackNone));
                return;
            }
            --i;
        }
        p->drawText(r.adjusted(avg / 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(i + 1));
        p->drawText(r.adjusted(5 * avg, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, TrackName(m_song, i));
        if (option.state & QStyle::State_HasFocus) {
            // The frame is drawn one pixel short on the right and bottom because a one-pixel pen
            // draws a rectangle's far edges just outside its width and height.
            p->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    // A missing song and an index without a track both give the blank-track text, so callers need
    // no check of their own.
    static QString TrackName(CSeq* song, int index)
    {
        CTrack* track = song ? song->GetTrack(index) : nullptr;
        return track ? QString::fromUtf8(track->GetName()) : PanelResString(kStrPanelTrackBlank);
    }

private:
    CSeq* m_song;
    bool m_none;
};

// Cuts the finished warning, so a long rule can push the closing "try again" line out of the text.
QString LimitWarning(const QString& text)
{
    return text.left(kMaxWarning);
}
} // namespace

// The records are taken over by value, but their text, tracks and bytes pointers still lead to the
// caller's objects, which must outlive the dialog.
CPanelDialog::CPanelDialog(int templateId, QWidget* parent, CSeq* song, std::vector<SPanelDlgItem> items)
    : CDialog(templateId, parent), m_song(song), m_items(std::move(items))
{
}

CPanelDialog::~CPanelDialog() = default;

int CPanelDialog::Run()
{
    // The field song is one shared setting, so the former value is kept. A dialog opened from
    // within another one then hands the outer dialog its own song back when it closes.
    CSeq* const previous = GetFieldSong();
    SetFieldSong(m_song);
    const int result = DoModal();
    SetFieldSong(previous);
    // Every result other than IDOK is reported as 0, so callers see neither IDCANCEL nor a derived
    // dialog's own codes.
    return result == IDOK ? IDOK : 0;
}

// Returns the first record with this id, or null. The pointer leads into m_items and goes stale if
// records are added or removed through Items(). A radio group is found by its record's id, not by
// the ids of its buttons.
SPanelDlgItem* CPanelDialog::FindItem(int id)
{
    for (SPanelDlgItem& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Creates an empty list owned by the dialog. The rows come later from FillTrackList, which finds
// the list through a record with the same id, so the list must exist before the dialog
// initialises.
QListWidget* CPanelDialog::AddTrackList(int id, const CRect& r, bool multiple)
{
    auto* list = new QListWidget(this);
    SetDlgCtrlID(list, id);
    list->setGeometry(r.ToQRect());
    list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    return list;
}

void CPanelDialog::FillTrackList(SPanelDlgItem& item, QWidget* ctrl)
{
    const bool none = item.hi == 1;
    // Setting a delegate does not hand over ownership in Qt, so the control is made its parent and
    // deletes it.
    auto* delegate = new CTrackListDelegate(ctrl, m_song, none);
    // The entries' texts serve the keyboard's search and the tests; the delegate draws them.
    QStringList texts;
    for (int i = 0; i < kTrackListSize; ++i) {
        if (none && i == 0)
            texts << PanelResString(kStrPanelTrackNone);
        else {
            const int track = none ? i - 1 : i;
            texts << QString::number(track + 1) + QLatin1Char(' ') + CTrackListDelegate::TrackName(m_song, track);
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(ctrl)) {
        combo->clear();
        combo->addItems(texts);
        combo->setItemDelegate(delegate);
        // The value is a row, not a track index: with a none row, 0 means none and 5 means track
        // index 4. Values out of range are clamped, so -1 selects row 0 and 300 selects row 255.
        combo->setCurrentIndex(std::clamp(item.value, 0, kTrackListSize - 1));
    } else if (auto* list = qobject_cast<QListWidget*>(ctrl)) {
        list->clear();
        list->addItems(texts);
        list->setItemDelegate(delegate);
        // For a set, the stored numbers are used directly as rows, and numbers outside 0 to 255
        // are skipped. A null set leaves nothing selected.
        if (item.kind == kFieldTrackSet) {
            if (item.tracks)
                for (int t : *item.tracks)
                    if (t >= 0 && t < kTrackListSize)
                        list->item(t)->setSelected(true);
        } else {
            list->setCurrentRow(std::clamp(item.value, 0, kTrackListSize - 1));
        }
        // Mouse events of a list arrive at its viewport, not at the list itself, so the filter for
        // the double click has to sit there.
        list->viewport()->installEventFilter(this);
    }
}

void CPanelDialog::FillField(SPanelDlgItem& item)
{
    // A radio group has no control of its own, so its first button, whose id is lo, shows whether
    // the group is present. A record without a control is skipped.
    QWidget* ctrl = GetDlgItem(this, item.kind == kFieldRadio ? item.lo : item.id);
    if (!ctrl)
        return;
    switch (item.kind) {
    case kFieldText:
    case kFieldMultiLine:
        if (auto* edit = qobject_cast<QLineEdit*>(ctrl)) {
            edit->setText(QString::fromStdString(FormatFieldText(item.text ? *item.text : std::string(), item.kind)));
            // Set after the text, and Qt then shortens a text that is already longer. The buffer
            // size hi leaves room for an end mark, so hi 32 allows 31 characters.
            edit->setMaxLength(std::max(0, item.hi - 1));
        }
        break;
    case kFieldSysx:
        if (auto* edit = qobject_cast<QLineEdit*>(ctrl)) {
            edit->setText(QString::fromStdString(FormatSysxField(item.bytes ? *item.bytes : std::vector<uint8_t>())));
            // Three characters per byte, two digits and a blank. With hi 4 the limit is 12, enough
            // for the 11 characters of "F0 7D 01 F7".
            edit->setMaxLength(3 * std::max(0, item.hi));
            edit->installEventFilter(this);
        }
        break;
    case kFieldTrack:
    case kFieldTrackSet:
        FillTrackList(item, ctrl);
        break;
    case kFieldCheck:
        if (auto* check = qobject_cast<QCheckBox*>(ctrl)) {
            check->setChecked(item.value != 0);
            check->installEventFilter(this);
        }
        break;
    case kFieldRadio:
        // The value counts from the first button: with lo 100, hi 102 and value 1, button 101 is
        // checked and the others are cleared.
        for (int id = item.lo; id <= item.hi; ++id)
            if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(this, id)))
                radio->setChecked(id == item.lo + item.value);
        break;
    default:
        if (IsEditKind(item.kind))
            RewriteField(item.id);
        break;
    }
}

// Shows the value stored in the record, so typing that OK has not yet accepted is replaced. An
// unknown id, a control that is no line edit or a kind without a typed number leaves everything as
// it is.
void CPanelDialog::RewriteField(int id)
{
    SPanelDlgItem* item = FindItem(id);
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, id));
    if (!item || !edit || !IsEditKind(item->kind))
        return;
    std::string text;
    FormatFieldValue(item->value, item->kind, text, item->lo);
    edit->setText(QString::fromStdString(text));
}

bool CPanelDialog::OnInitDialog()
{
    // The edit controls hold plain pointers to the properties, so they must be destroyed before
    // them. The members are declared in the order that gives the same result in the destructor.
    m_edits.clear();
    m_props.clear();
    for (SPanelDlgItem& item : m_items) {
        // Fills the control before the edit is wrapped below, so the text is already in place when
        // the edit control takes over.
        FillField(item);
        if (!IsEditKind(item.kind))
            continue;
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, item.id));
        if (!edit)
            continue;
        std::unique_ptr<CProperty> prop;
        // A pitch needs its own property class, which also receives the low byte of the value:
        // 0x013C passes 0x3C. For this kind lo is the key and not a lower bound.
        if (ResolveFieldKind(item.kind) == kFieldPitch)
            prop = std::make_unique<CPanelPitchProp>(item.kind, item.lo, item.hi, item.value, item.value & 0xFF, item.lo);
        else
            prop = std::make_unique<CPanelFieldProp>(item.kind, item.lo, item.hi, item.value);
        auto ctrl = std::make_unique<CPropEditCtrl>(prop.get(), IsTimeKind(item.kind));
        // Moving the owner leaves the property at the same address, so the pointer already given
        // to the edit control stays valid.
        m_props.push_back(std::move(prop));
        ctrl->SubclassEdit(edit);
        ctrl->CreateSpin(false);
        m_edits.push_back(std::move(ctrl));
    }
    return true;
}

// Works on the resolved kind, so a bank field shown as a plain number gets the number-range text.
// Kinds without a case here, such as the time kinds, get the general invalid-value text.
QString CPanelDialog::FieldRule(const SPanelDlgItem& item)
{
    const char* rule = GetResString(GetResourceModule(), kStrPanelInvalidValue);
    // Declared outside the switch because rule may point into it until the return. Longer texts
    // are cut by snprintf. The resource strings must hold two number placeholders that match the
    // arguments.
    char buf[160];
    switch (ResolveFieldKind(item.kind)) {
    case kFieldInt:
        std::snprintf(buf, sizeof buf, GetResString(GetResourceModule(), kStrPanelNumberRange), item.lo, item.hi);
        rule = buf;
        break;
    case kFieldPitch: rule = GetResString(GetResourceModule(), kStrPanelBadPitch); break;
    case kFieldUnsigned:
        std::snprintf(buf, sizeof buf, GetResString(GetResourceModule(), kStrPanelUnsignedRange), unsigned(item.lo),
                      unsigned(item.hi));
        rule = buf;
        break;
    case kFieldHundredths:
        // The bounds are stored in hundredths but shown as whole numbers: 2000 and 30000 appear as
        // 20 and 300. The division drops any remainder.
        std::snprintf(buf, sizeof buf, GetResString(GetResourceModule(), kStrPanelNumberRange), item.lo / 100,
                      item.hi / 100);
        rule = buf;
        break;
    default: break;
    }
    return QString::fromUtf8(rule);
}

// A missing control, or one that is no line edit, counts as read, so a record without a usable
// edit never blocks OK. The out record changes only when a number parses.
bool CPanelDialog::ReadField(const SPanelDlgItem& item, SPanelDlgItem* out, std::string* message)
{
    QWidget* ctrl = GetDlgItem(this, item.kind == kFieldRadio ? item.lo : item.id);
    if (!ctrl)
        return true;
    if (item.kind == kFieldSysx) {
        auto* edit = qobject_cast<QLineEdit*>(ctrl);
        std::vector<uint8_t> bytes;
        // The bytes go into a scratch vector and are dropped. This pass only tests the text, and
        // OnOK parses it again when it stores.
        return !edit || ParseSysxField(edit->text().toUtf8().constData(), item.hi, bytes, message);
    }
    switch (item.kind) {
    case kFieldText:
    case kFieldMultiLine:
    case kFieldTrack:
    case kFieldTrackSet:
    case kFieldCheck:
    case kFieldRadio:
        // These kinds have nothing that can fail to read. Their state is taken straight from the
        // control in the store pass.
        return true;
    default:
        break;
    }
    if (!IsEditKind(item.kind))
        return true;
    auto* edit = qobject_cast<QLineEdit*>(ctrl);
    if (!edit)
        return true;
    int32_t v = item.value;
    if (!ParseFieldValue(edit->text().toUtf8().constData(), item.kind, &v, item.lo, item.hi))
        return false;
    if (out)
        out->value = v;
    return true;
}

void CPanelDialog::FocusAndSelect(int id)
{
    // The focus change waits until the current event is finished. The control may be deleted in
    // the meantime, so a guarded pointer is checked first, and the timer is dropped if the dialog
    // itself goes away.
    QPointer<QWidget> ctrl = GetDlgItem(this, id);
    QTimer::singleShot(0, this, [ctrl] {
        if (!ctrl)
            return;
        ctrl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(ctrl.data()))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(ctrl.data()); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    });
}

void CPanelDialog::OnOK()
{
    if (!CheckOwnFields())
        return;
    // Every field reads before anything is stored.
    std::vector<SPanelDlgItem> read = m_items;
    for (size_t i = 0; i < m_items.size(); ++i) {
        std::string message;
        // Stops at the first field that fails, in record order, so the user sees one warning at a
        // time.
        if (!ReadField(m_items[i], &read[i], &message)) {
            // A system-exclusive field says what is wrong with its message; the others their rule.
            const QString rule = message.empty() ? FieldRule(m_items[i]) : QString::fromStdString(message);
            WarningMessageText(LimitWarning(rule + QLatin1Char('\n') + PanelResString(kStrPanelTryAgain)));
            FocusAndSelect(m_items[i].id);
            return;
        }
    }
    // From must not be after Thru; checked before anything is stored, so a refused dialog
    // leaves the caller's values alone.
    const SPanelDlgItem *from = nullptr, *thru = nullptr;
    for (const SPanelDlgItem& item : read) {
        const bool time = item.kind == kFieldMbt || item.kind == kFieldSmpte || item.kind == kFieldTime;
        if (time && item.id == kPanelDlgFromId)
            from = &item;
        else if (time && item.id == kPanelDlgThruId)
            thru = &item;
    }
    // Compares the values just typed, not the stored ones. Equal ends are accepted: From 480 with
    // Thru 480 passes, while From 480 with Thru 240 is refused. With only one of the two fields
    // present there is no check.
    if (from && thru && thru->value < from->value) {
        // The resource text carries its line break as a backslash followed by an n, which is
        // turned into a real newline here.
        WarningMessageText(PanelResString(kStrPanelFromThru).replace(QLatin1String("\\n"), QLatin1String("\n")));
        FocusAndSelect(kPanelDlgFromId);
        return;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        SPanelDlgItem& item = m_items[i];
        QWidget* ctrl = GetDlgItem(this, item.kind == kFieldRadio ? item.lo : item.id);
        if (!ctrl)
            continue;
        switch (item.kind) {
        case kFieldText:
        case kFieldMultiLine:
            if (auto* edit = qobject_cast<QLineEdit*>(ctrl); edit && item.text)
                *item.text = ParseFieldText(edit->text().toStdString(), item.kind, item.hi);
            break;
        case kFieldSysx:
            // The text already passed the trial read and has not changed since, so no message is
            // asked for and the result is not tested.
            if (auto* edit = qobject_cast<QLineEdit*>(ctrl); edit && item.bytes)
                ParseSysxField(edit->text().toUtf8().constData(), item.hi, *item.bytes, nullptr);
            break;
        case kFieldTrack:
            if (auto* combo = qobject_cast<QComboBox*>(ctrl))
                item.value = combo->currentIndex();
            else if (auto* list = qobject_cast<QListWidget*>(ctrl))
                item.value = list->currentRow();
            break;
        case kFieldTrackSet:
            if (auto* list = qobject_cast<QListWidget*>(ctrl); list && item.tracks) {
                // The caller's set is emptied first, so tracks deselected in the list disappear
                // from it.
                item.tracks->clear();
                for (int r = 0; r < list->count(); ++r)
                    if (list->item(r)->isSelected())
                        item.tracks->insert(r);
            }
            break;
        case kFieldCheck:
            if (auto* check = qobject_cast<QCheckBox*>(ctrl))
                item.value = check->isChecked() ? 1 : 0;
            break;
        case kFieldRadio:
            // If no button of the group is checked, the record keeps its former value.
            for (int id = item.lo; id <= item.hi; ++id)
                if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(this, id)); radio && radio->isChecked())
                    item.value = id - item.lo;
            break;
        default:
            if (IsEditKind(item.kind))
                item.value = read[i].value;
            break;
        }
    }
    // Comes last, so the records are complete when DoModal returns to Run.
    EndDialog(IDOK);
}

bool CPanelDialog::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kPanelDlgHelpId && code == BN_CLICKED) {
        // Help goes to the parent as its help command.
        QPointer<QWidget> parent = parentWidget();
        // The posted call holds only a guarded pointer to the parent, not the dialog, so it may
        // run after the dialog has gone. Without a parent, or with one that takes no commands,
        // nothing happens.
        QTimer::singleShot(0, [parent] {
            if (auto* target = dynamic_cast<ICommandTarget*>(parent.data()))
                target->OnCommand(kPanelDlgHelpCommand, 0, nullptr);
        });
        return true;
    }
    for (const SPanelDlgItem& item : m_items) {
        if (item.kind == kFieldRadio && id >= item.lo && id <= item.hi) {
            if (code == BN_DOUBLECLICKED) {
                // Checks the button before OK is posted, so the store pass finds the choice that
                // was double-clicked.
                if (auto* radio = qobject_cast<QRadioButton*>(ctrl))
                    radio->setChecked(true);
                // Goes through the virtual OnCommand, so a derived dialog sees this OK just like a
                // click on the button.
                QTimer::singleShot(0, this, [this] { OnCommand(IDOK, BN_CLICKED, nullptr); });
                return true;
            }
        }
    }
    return CDialog::OnCommand(id, code, ctrl);
}

bool CPanelDialog::eventFilter(QObject* watched, QEvent* e)
{
    // A system-exclusive field takes hexadecimal digits and blanks only (and the editing keys).
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && e->type() == QEvent::KeyPress) {
        const SPanelDlgItem* item = FindItem(::GetDlgCtrlID(edit));
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Only single printable characters are judged, so Backspace, the arrow keys and shortcuts
        // pass. Pasted text does not come by here as typed characters and is judged by
        // ParseSysxField on OK.
        if (item && item->kind == kFieldSysx && t.size() == 1 && t[0].isPrint() && !IsFieldChar(t[0].unicode(), kFieldSysx))
            return true;
    }
    // A check box field: + checks it, - unchecks it.
    if (auto* check = qobject_cast<QCheckBox*>(watched); check && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t == QLatin1String("+") || t == QLatin1String("-")) {
            check->setChecked(t == QLatin1String("+"));
            return true;
        }
    }
    // A double click in a track list box (single choice as a list, or a set) presses OK.
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (const SPanelDlgItem& item : m_items) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(this, item.id));
            // The meaning of lo differs by kind: a single track is shown as a list box when lo is
            // nonzero, while for a set the double click counts only when lo is 0.
            const bool okOnDouble = (item.kind == kFieldTrack && item.lo != 0) || (item.kind == kFieldTrackSet && item.lo == 0);
            if (list && watched == list->viewport() && okOnDouble) {
                // Posted and not consumed, so the list finishes handling the double click before
                // OK reads the selection.
                QTimer::singleShot(0, this, [this] { OnCommand(IDOK, BN_CLICKED, nullptr); });
                break;
            }
        }
    }
    return CDialog::eventFilter(watched, e);
}

namespace {
// The edit's width in characters for each kind the input box offers; -1 for the others.
int InputWidth(int kind, int promptLength, int hi)
{
    switch (kind) {
    case kFieldText:
    case kFieldSysx: return std::max(0, std::min(60 - promptLength, hi));
    case kFieldInt:
    case kFieldInt100:
    case kFieldHundredths: return 6;
    case kFieldLong:
    case kFieldMbt:
    case kFieldSmpte:
    case kFieldBeatTicks:
    case kFieldTickOffset: return 12;
    case kFieldPitch:
    case kFieldKeyInt: return 4;
    case kFieldUnsigned:
    case kFieldFraction64: return 5;
    case kFieldBank14: return 8;
    default: return -1;
    }
}

int RunInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt, SPanelDlgItem& item)
{
    const int chars = InputWidth(ResolveFieldKind(item.kind), int(prompt.size()), item.hi);
    // Gives 0 before any window is built, which lets the caller tell an unsupported kind from a
    // cancelled box.
    if (chars < 0)
        return 0;
    // Must equal the id given to AddEdit below, since the record finds its control by it.
    item.id = 257;
    CPanelDialog dlg(0, parent, song, {item});
    dlg.setWindowTitle(caption);
    const QFontMetrics fm(dlg.font());
    const int avg = std::max(1, fm.averageCharWidth());
    const int promptWidth = fm.horizontalAdvance(prompt) + 2 * avg;
    const int editWidth = (chars + 2) * avg;
    // Room for the spin beside the edit.
    const int buttonsX = 6 + promptWidth + 4 + editWidth + 2 * avg + 8;
    const int bw = 75, bh = 23;
    dlg.AddStatic(256, prompt, CRect(6, 12, 6 + promptWidth, 12 + fm.height()), SS_RIGHT);
    dlg.AddEdit(257, CRect(6 + promptWidth + 4, 8, 6 + promptWidth + 4 + editWidth, 8 + bh));
    dlg.AddButton(IDOK, PanelResString(kStrPanelOkText), CRect(buttonsX, 8, buttonsX + bw, 8 + bh), true);
    dlg.AddButton(IDCANCEL, PanelResString(kStrPanelCancelText), CRect(buttonsX, 14 + bh, buttonsX + bw, 14 + 2 * bh));
    dlg.AddButton(kPanelDlgHelpId, PanelResString(kStrPanelHelpText),
                  CRect(buttonsX, 20 + 2 * bh, buttonsX + bw, 20 + 3 * bh));
    // The three buttons start at 8, 37 and 66 and end at 89. The height of 97 leaves the same
    // 8-pixel margin below as above.
    dlg.SetClientSize(buttonsX + bw + 8, 28 + 3 * bh);
    // Run reports 0 for a closed box, which is turned into IDCANCEL because 0 here already means
    // that the kind is not offered.
    if (dlg.Run() != IDOK)
        return IDCANCEL;
    // The dialog worked on its own copy of the record, so the number has to be copied back. Text
    // and bytes were already written through their pointers.
    item = dlg.Items()[0];
    return IDOK;
}
} // namespace

// The caller's number changes only on IDOK. A null value pointer gives 0 without opening a box.
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt, int kind,
                  int32_t* value, int lo, int hi)
{
    if (!value)
        return 0;
    SPanelDlgItem item;
    item.kind = kind;
    item.value = *value;
    item.lo = lo;
    item.hi = hi;
    const int result = RunInputBox(song, parent, caption, prompt, item);
    if (result == IDOK)
        *value = item.value;
    return result;
}

// Needs no copying back, because the record points to the caller's string and OK writes there.
// Here hi is a buffer size, so at most hi - 1 bytes are kept.
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt, std::string* text, int hi)
{
    if (!text)
        return 0;
    SPanelDlgItem item;
    item.kind = kFieldText;
    item.text = text;
    item.hi = hi;
    return RunInputBox(song, parent, caption, prompt, item);
}

// Here hi counts message bytes, with no place kept for an end mark. As with text, OK writes the
// caller's vector directly and Cancel leaves it alone.
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt,
                  std::vector<uint8_t>* bytes, int hi)
{
    if (!bytes)
        return 0;
    SPanelDlgItem item;
    item.kind = kFieldSysx;
    item.bytes = bytes;
    item.hi = hi;
    return RunInputBox(song, parent, caption, prompt, item);
}
