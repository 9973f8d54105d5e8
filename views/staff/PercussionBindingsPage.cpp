/*
 * Edits a track's percussion bindings, which say at which display note and with which head and
 * mark a MIDI note is drawn. The selected rows of the two lists form the pair the buttons act on;
 * the attributes pass from the controls through notehead, articulation and circled into the
 * bindings. Edits reach the track's bindings at the click, not on OK. The preview reads bindings
 * and selection afresh at each paint, so a change needs only a repaint. Notes played on the MIDI
 * input wait in an atomic until the page's timer selects their row.
 */
#include "views/staff/PercussionBindingsPage.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffMath.h"
#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationGlyphs.h"
#include "document/MidiInput.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "song/PercussionBindings.h"
#include "song/Track.h"
#include "ui/GenPropertySheet.h"
#include "ui/ListBoxPairLine.h"
#include "views/staff/TabStopDelegate.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"
#include "views/base/ViewTransport.h"
#include "views/staff/StaffView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

#include <vector>

const uint8_t CPercussionBindingsPropPage::kClassId[16] = {0x00, 0x56, 0x52, 0x5B, 0xB9, 0x39, 0xD0, 0x11,
                                                           0xBB, 0xF3, 0x00, 0xAA, 0x00, 0xA8, 0x64, 0xA5};

namespace {

// The diatonic value packs the step in its low byte and the accidental's character in the next
// one; a note counts as natural when that character is none of the four accidental signs. The
// display list and the preview both filter by this, so they offer the same notes.
bool IsNaturalNote(int note)
{
    const int accidental = (StaffPitchToDiatonic(note, 0) >> 8) & 0x7F;
    return accidental != '#' && accidental != 'b' && accidental != 'x' && accidental != '"';
}

QString PitchName(int note)
{
    char text[32] = {};
    StaffPitchToString(note, 0, text, 0);
    return QString::fromUtf8(text);
}

} // namespace

// The input thread's notes, taken by the page's timer.
class CPercussionBindingsPropPage::CNoteObserver : public IMidiInput::CObserver {
public:
    // Runs on the input thread, so it touches no widget and only stores the number. The status is
    // the low byte, then note and velocity: 0x402690 is a note-on of note 0x26, so 38 is stored. A
    // note-on with velocity 0 means note-off and is passed over. The channel is masked out, so any
    // channel counts.
    void OnShortMsg(uint32_t message) override
    {
        if ((message & 0xF0) == 0x90 && ((message >> 16) & 0x7F) != 0)
            last.store(static_cast<int>((message >> 8) & 0x7F));
    }
    void OnLongMsg(const uint8_t*, uint32_t) override {}
    // -1 means that no note is waiting; a newer note overwrites one not yet taken.
    std::atomic<int> last{-1};
};

CPercussionKey::CPercussionKey(CPercussionBindingsPropPage* page) : QWidget(page), m_page(page)
{
}

// Draws the staff and its clef first, which need no track, then a note for each input bound at the
// selected note's display position or above it, and the default last. Without a track or bindings
// it stops after the clef.
void CPercussionKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    CPercussionBindings* bindings = m_page->Bindings();
    const StaffMetrics& m = m_page->m_fonts.metrics;
    const int w = m.headWidth, s = m.staffSpace;
    CNotationDC dc(p);
    dc.SetNotationFont(m_page->m_fonts.notation);
    dc.SetColor(RGB(0, 0, 0));
    StaffInfo& staff = m_page->m_staff;
    const bool line = staff.clef == ClefPercussionLine;
    const int height = line ? 0 : 4 * s;
    // Centres the staff, then lifts it by one space to leave more room for the names below. At a
    // height of 170 and a space of 8, five lines are 32 high and the top line is at (170 - 32) / 2
    // - 8 = 61. The value goes into the page's own StaffInfo, which the drawing calls below read.
    staff.y = (this->height() - height) / 2 - s;
    if (line) {
        FillLine(dc, w / 2, staff.y, width(), staff.y);
        FillLine(dc, w / 2, staff.y - s, w / 2, staff.y + s + 1);
    } else {
        for (int k = 0; k < 5; ++k)
            FillLine(dc, w / 2, staff.y + k * s, width(), staff.y + k * s);
        FillLine(dc, w / 2, staff.y, w / 2, staff.y + 4 * s + 1);
    }
    int x = w / 2;
    if (!line) {
        // The clef is two bars, each a quarter head wide with a gap of the same width between
        // them. For a head width of 12, b is 3 and left is 6 + 8 = 14, so the bars start at 14 and
        // 20 and x ends at 23, just past the second.
        const int b = StaffMulDiv(w, 1, 4);
        const int left = w / 2 + StaffMulDiv(w, 2, 3);
        p.fillRect(QRect(left, staff.y + s, b, 2 * s), Qt::black);
        p.fillRect(QRect(left + 2 * b, staff.y + s, b, 2 * s), Qt::black);
        x = left + 3 * b;
    }
    x += 2 * w;
    if (!bindings || !m_page->m_track)
        return;
    p.setFont(m_page->m_textFont);
    // With no MIDI row selected the preview shows the surroundings of the default input note
    // instead.
    const int selectedInput = m_page->SelectedMidiNote() >= 0 ? m_page->SelectedMidiNote() : bindings->GetDefaultNote();
    const COLORREF selectColor = GetScreenColor(4);
    // Draws one note with its name below and moves x on for the next, so the order of the calls is
    // the order from left to right.
    auto drawOne = [&](int display, int input, const QString& name, COLORREF color) {
        NoteItem item{};
        item.step = static_cast<uint8_t>(StaffPitchToDiatonic(display, 0) & 0xFF);
        if (input >= 0)
            PercussionInputNote(m_page->m_track, display, 0, &item);
        const bool up = StemUpByPosition(item.step, item.step, staff);
        const int y = DrawNoteHead(dc, m, staff, item, 8, x, x, 0, color, up);
        const COLORREF old = dc.SetColor(color);
        DrawStemAndFlag(&dc, m, x, y, up ? y - 3 * s : y + 3 * s, item, 8, up, true, true);
        dc.SetColor(old);
        p.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
        const int bottom = staff.y + (line ? 0 : 4 * s);
        // The name's box is five heads wide and centred on the head: for a width of 12 and x at 47
        // it runs from 23 to 83, with the head's middle at 53. The step of six heads afterwards
        // leaves one head width between neighbouring names.
        p.drawText(QRect(x + w / 2 - 5 * w / 2, bottom + 3 * s / 2, 5 * w, 6 * s), Qt::AlignHCenter | Qt::TextWordWrap,
                   name.left(31).trimmed());
        x += 6 * w;
    };
    if (bindings->IsBound(selectedInput)) {
        const int d = bindings->Lookup(selectedInput, nullptr, nullptr, nullptr);
        for (int display = CPercussionBindingsPropPage::kFirstDisplayNote;
             display <= CPercussionBindingsPropPage::kLastDisplayNote; ++display) {
            // Starting at the selected note's own display position keeps its head near the left
            // edge, where it is in view however many bindings there are; lower positions are left
            // out.
            if (!IsNaturalNote(display) || display < d || !bindings->IsTarget(display))
                continue;
            for (int k = 0; k < bindings->GetTargetCount(display); ++k) {
                NoteItem probe{};
                const int input = PercussionInputNote(m_page->m_track, display, k, &probe);
                // Field 2 of the list entry is the instrument's name for the note, without the
                // star and the pitch before it.
                QString name = m_page->MidiEntry(input).section('\t', 2);
                drawOne(display, input, name, input == selectedInput ? selectColor : RGB(0, 0, 0));
            }
        }
    }
    NoteItem def{};
    const int display = PercussionDisplayNote(m_page->m_track, -1, &def);
    // The default takes the selection colour when the selected input is not bound, matching the
    // list, where OnMidiSelChange then selects the default entry.
    drawOne(display, -1, QStringLiteral("(default)"), bindings->IsBound(selectedInput) ? RGB(0, 0, 0) : selectColor);
}

// Builds the controls by hand, with their ids as object names, and connects them last, when the
// controls the handlers use exist. The widgets are children of the page, which deletes them.
CPercussionBindingsPropPage::CPercussionBindingsPropPage(CStaffView* view)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Percussion Bindings")), m_view(view)
{
    auto list = [this](int id, const QString& label, const QRect& r) {
        auto* box = new QListWidget(this);
        box->setObjectName(QString::number(id));
        box->setGeometry(r);
        // The entries' fields stand in columns at tab stops 6 and 26 dialog units.
        box->setItemDelegate(new CTabStopDelegate({6, 26}, box));
        // The filter sees the focus come and go, which starts and stops the learning of played
        // notes.
        box->installEventFilter(this);
        auto* l = new QLabel(label, this);
        l->setGeometry(r.left(), r.top() - 20, r.width(), 18);
        l->setBuddy(box);
        return box;
    };
    m_midi = list(kMidiListId, QStringLiteral("&MIDI Note"), QRect(10, 28, 210, 200));
    m_display = list(kDisplayListId, QStringLiteral("Display &As"), QRect(250, 28, 100, 160));
    m_default = list(kDefaultListId, QStringLiteral("default"), QRect(250, 210, 100, 22));
    // One entry: no room for scroll bars, nor need.
    m_default->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_default->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new QLabel(QStringLiteral("Recommended for:"), this);
    // Finds the label made on the line before as the last one among the children, so no other
    // label may be created between these two lines.
    findChildren<QLabel*>().back()->setGeometry(10, 240, 340, 18);
    m_recommended = new QLabel(this);
    m_recommended->setObjectName(QString::number(kRecommendedId));
    m_recommended->setGeometry(10, 258, 340, 36);
    m_recommended->setWordWrap(true);

    auto* heads = new QGroupBox(QStringLiteral("Notehead Type"), this);
    heads->setGeometry(365, 10, 160, 150);
    m_heads = new QButtonGroup(this);
    const char* headNames[] = {"&Standard", "&X and Diamond", "&Triangle", "S&quare", "D&iamond"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(headNames[i]), heads);
        r->setGeometry(8, 20 + 22 * i, 150, 20);
        // The button's id is the number stored as the notehead type, so the order of the names
        // fixes the meaning: 0 is Standard and 4 is Diamond. The articulation buttons below work
        // the same way.
        m_heads->addButton(r, i);
    }
    m_circled = new QCheckBox(QStringLiteral("Notehead &circled"), this);
    m_circled->setGeometry(370, 164, 160, 20);
    auto* marks = new QGroupBox(QStringLiteral("Articulation Symbol"), this);
    marks->setGeometry(365, 188, 160, 110);
    m_marks = new QButtonGroup(this);
    const char* markNames[] = {"&None", "Ci&rcle", "&Plus", "Circle &Line Bisect"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(markNames[i]), marks);
        r->setGeometry(8, 20 + 22 * i, 150, 20);
        m_marks->addButton(r, i);
    }
    const std::pair<int, const char*> buttons[] = {
        {kBindId, "&Bind"}, {kUnbindId, "&Unbind"}, {kDefaultNoteId, "&Default note"}, {kZapAllId, "&Zap All..."}};
    int bx = 10;
    for (const auto& [id, text] : buttons) {
        QPushButton* b = AddButton(id, QString::fromUtf8(text), CRect(bx, 302, bx + 100, 326));
        b->setObjectName(QString::number(id));
        // Without this, a focused button in a dialog would become the default one and Enter would
        // press it instead of the sheet's own button.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this, id = id] {
            if (id == kBindId)
                Bind();
            else if (id == kUnbindId)
                Unbind();
            else if (id == kDefaultNoteId)
                DefaultNote();
            else
                ZapAll();
        });
        bx += 108;
    }
    m_preview = new CPercussionKey(this);
    m_preview->setObjectName(QString::number(kPreviewId));
    m_preview->setGeometry(10, 334, 515, 170);
    SetClientSize(535, 512);

    QObject::connect(m_midi, &QListWidget::currentRowChanged, this, [this](int) { OnMidiSelChange(); });
    QObject::connect(m_display, &QListWidget::currentRowChanged, this, [this](int) { OnDisplaySelChange(); });
    QObject::connect(m_display, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnDisplayDoubleClick(); });
    QObject::connect(m_default, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        // A MIDI row's index is its note number, as FillLists adds all 128 in order, so the note
        // can be used as the row.
        if (CPercussionBindings* b = Bindings())
            m_midi->setCurrentRow(b->GetDefaultNote());
    });
    // These signals come from the user's clicks only, not from setChecked. ShowAttributes can
    // therefore set the controls without OnAttributeChanged writing the values back into the
    // bindings.
    QObject::connect(m_heads, &QButtonGroup::idClicked, this, [this](int) { OnAttributeChanged(); });
    QObject::connect(m_marks, &QButtonGroup::idClicked, this, [this](int) { OnAttributeChanged(); });
    QObject::connect(m_circled, &QCheckBox::clicked, this, [this] { OnAttributeChanged(); });
}

// The input calls the observer from its own thread, so it has to be taken off the input before the
// member is destroyed. The input must still exist at this point.
CPercussionBindingsPropPage::~CPercussionBindingsPropPage()
{
    if (m_observer && m_input)
        m_input->RemoveObserver(m_observer.get());
}

// Must be called before the dialog opens, as OnInitDialog fills the lists from the track. The
// staff is copied because the preview changes its y.
void CPercussionBindingsPropPage::SetTrack(CTrack* track, const StaffInfo& staff)
{
    m_track = track;
    m_staff = staff;
}

// Asked of the track at each use and not kept, because Load gives the track a newly created
// object. Null without a track.
CPercussionBindings* CPercussionBindingsPropPage::Bindings() const
{
    return m_track ? m_track->GetPercussionBindings() : nullptr;
}

QPushButton* CPercussionBindingsPropPage::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// Asks for current and selected together, since clearSelection leaves the current item in place. A
// row that is merely current counts as no selection and gives -1.
int CPercussionBindingsPropPage::SelectedMidiNote() const
{
    QListWidgetItem* item = m_midi->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

int CPercussionBindingsPropPage::SelectedDisplayNote() const
{
    QListWidgetItem* item = m_display->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

// Gives star, pitch and name as three tab-separated columns; the star marks a bound note, and the
// name stays empty when no instrument or name list is found. The cut at 31 characters counts the
// whole entry: star, two tabs and a two-letter pitch take 5, leaving 26 for the name.
QString CPercussionBindingsPropPage::MidiEntry(int note) const
{
    const CPercussionBindings* b = Bindings();
    QString name;
    if (m_track)
        if (CInstrument* instrument = GetAssignedInstrument(m_track->GetPort(), m_track->GetChannel()))
            if (CNameList* names = instrument->GetNoteNames(m_track->GetBank(), m_track->GetPatch()))
                name = QString::fromUtf8(names->GetItemName(note));
    const QString entry = QStringLiteral("%1\t%2\t%3").arg(b && b->IsBound(note) ? "*" : " ", PitchName(note), name);
    return entry.left(31);
}

QString CPercussionBindingsPropPage::DisplayEntry(int note) const
{
    const CPercussionBindings* b = Bindings();
    return QStringLiteral("%1\t%2").arg(b && b->IsTarget(note) ? "*" : " ", PitchName(note));
}

// Counts diatonic steps up from MiddleCStep, so the texts follow the staff positions and not the
// semitones. Two steps up gives kStrRecommendedFirst + 2; below MiddleCStep, or 18 steps and more
// above it, the answer is 0 for no text.
int CPercussionBindingsPropPage::RecommendedTextId(int displayNote)
{
    const int steps = (StaffPitchToDiatonic(displayNote, 0) & 0xFF) - MiddleCStep;
    if (steps < 0 || steps > 17)
        return 0;
    return kStrRecommendedFirst + steps;
}

void CPercussionBindingsPropPage::FillLists()
{
    // Clearing and filling would otherwise report row changes while the lists are half built. The
    // selection is lost on the way, so a caller must read it before and set it again after.
    QSignalBlocker a(m_midi), b(m_display), c(m_default);
    m_midi->clear();
    for (int note = 0; note < 128; ++note) {
        auto* item = new QListWidgetItem(MidiEntry(note), m_midi);
        item->setData(Qt::UserRole, note);
    }
    m_display->clear();
    // Rows here skip the notes with accidentals, so a row index is no note number; the note has to
    // be read from the item's user data.
    for (int note = kFirstDisplayNote; note <= kLastDisplayNote; ++note)
        if (IsNaturalNote(note)) {
            auto* item = new QListWidgetItem(DisplayEntry(note), m_display);
            item->setData(Qt::UserRole, note);
        }
    m_default->clear();
    if (CPercussionBindings* bindings = Bindings()) {
        const int d = bindings->GetDefault(nullptr, nullptr, nullptr);
        auto* item = new QListWidgetItem(DisplayEntry(d), m_default);
        item->setData(Qt::UserRole, d);
    }
}

bool CPercussionBindingsPropPage::OnInitDialog()
{
    const bool answer = CGenPropertyPage::OnInitDialog();
    // The preview draws at the display size the page was made for, whatever the view's own.
    m_fonts.Create(*m_view->GetStaffDoc(), 26, 96);
    m_textFont = QFont(QStringLiteral("Times New Roman"));
    // The text size follows the staff space, so the fonts must have been created first; the
    // maximum keeps the size valid when the space is tiny.
    m_textFont.setPixelSize(std::max(1, m_fonts.metrics.staffSpace * 3 / 2));
    FillLists();
    m_midi->setCurrentRow(36);
    // Scrolling to the row before the selected one leaves a line of context above it.
    m_midi->scrollToItem(m_midi->item(35), QAbstractItemView::PositionAtTop);
    m_display->setCurrentRow(7);
    m_display->scrollToItem(m_display->item(5), QAbstractItemView::PositionAtTop);
    m_pairLine = std::make_unique<CListBoxPairLine>(Qt::SolidLine, 2, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    m_pairLine->Attach(this, m_midi, m_display);
    // Brings the display row into line with the binding of the selected MIDI note: row 7 gives way
    // to the bound display note, or to the default entry when there is none. It stays only when
    // the track has no bindings.
    OnMidiSelChange();
    m_observer = std::make_unique<CNoteObserver>();
    m_input = ViewTransport(m_view->GetDocument()).GetMidiInput();
    if (m_input)
        m_input->AddObserver(m_observer.get());
    // The focus arriving here also starts the polling for played notes, through eventFilter.
    m_midi->setFocus();
    return answer;
}

void CPercussionBindingsPropPage::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // checkedId is -1 when no button is checked; the maximum turns that into type 0.
        notehead = std::max(m_heads->checkedId(), 0);
        articulation = std::max(m_marks->checkedId(), 0);
        circled = m_circled->isChecked() ? 1 : 0;
    } else {
        // A stored value without a button of its own leaves the checked button as it is.
        if (QAbstractButton* b = m_heads->button(notehead))
            b->setChecked(true);
        if (QAbstractButton* b = m_marks->button(articulation))
            b->setChecked(true);
        m_circled->setChecked(circled != 0);
    }
}

// Goes through the members so that they and the controls agree: a later Bind or DefaultNote stores
// what is shown. The bindings themselves are not touched.
void CPercussionBindingsPropPage::ShowAttributes(int head, int mark, int circle)
{
    notehead = head;
    articulation = mark;
    circled = circle;
    UpdateData(false);
}

void CPercussionBindingsPropPage::ShowRecommended(int displayNote)
{
    const int id = displayNote >= 0 ? RecommendedTextId(displayNote) : 0;
    m_recommended->setText(id ? LoadUiString(id) : QString());
}

// Searches by note because rows and notes differ in this list. A note that is not listed, such as
// one with an accidental, leaves no current row.
void CPercussionBindingsPropPage::SelectDisplayNote(int note)
{
    for (int i = 0; i < m_display->count(); ++i)
        if (m_display->item(i)->data(Qt::UserRole).toInt() == note) {
            m_display->setCurrentRow(i);
            return;
        }
    m_display->setCurrentRow(-1);
}

void CPercussionBindingsPropPage::Repaint()
{
    update();
    m_preview->update();
}

// Lets the other controls follow the MIDI list. A bound note selects its display note, an unbound
// one the default entry, so at most one of those two lists holds a selection, and
// OnAttributeChanged can tell from it which of them a click is meant for.
void CPercussionBindingsPropPage::OnMidiSelChange()
{
    CPercussionBindings* b = Bindings();
    const int note = SelectedMidiNote();
    if (b && note >= 0) {
        int head = 0, mark = 0, circle = 0;
        const int display = b->Lookup(note, &head, &mark, &circle);
        ShowAttributes(head, mark, circle);
        // Keeps OnDisplaySelChange from running in between; its two jobs, the recommendation and
        // the buttons, are done here directly.
        QSignalBlocker block(m_display);
        if (b->IsBound(note)) {
            m_default->setCurrentRow(-1);
            m_default->clearSelection();
            SelectDisplayNote(display);
            ShowRecommended(display);
        } else {
            m_default->setCurrentRow(0);
            m_display->setCurrentRow(-1);
            m_display->clearSelection();
            ShowRecommended(-1);
        }
    }
    Repaint();
    UpdateButtons();
}

// Leaves the MIDI selection and the attributes alone, so that any display note can be picked as
// the partner for the next Bind.
void CPercussionBindingsPropPage::OnDisplaySelChange()
{
    ShowRecommended(SelectedDisplayNote());
    UpdateButtons();
}

// Follows a binding backwards, from the display note to its first source, and shows that binding's
// attributes. A display note without a source clears the MIDI selection.
void CPercussionBindingsPropPage::OnDisplayDoubleClick()
{
    CPercussionBindings* b = Bindings();
    const int display = SelectedDisplayNote();
    if (!b || display < 0)
        return;
    int head = 0, mark = 0, circle = 0;
    const int input = b->GetSource(display, 0, &head, &mark, &circle);
    ShowAttributes(head, mark, circle);
    // Blocked so that the row change does not run OnMidiSelChange, which would set the display
    // selection and the attributes again.
    QSignalBlocker block(m_midi);
    if (b->IsTarget(display))
        m_midi->setCurrentRow(input);
    else
        m_midi->clearSelection();
    Repaint();
    UpdateButtons();
}

// Stores a changed head or mark at once only where it is clear what it belongs to. With MIDI note
// 38 bound to 72 and both selected, 38 is bound to 72 again with the new attributes; with 74
// selected instead, nothing is stored until Bind is pressed.
void CPercussionBindingsPropPage::OnAttributeChanged()
{
    CPercussionBindings* b = Bindings();
    if (!b || !UpdateData(true))
        return;
    const int input = SelectedMidiNote();
    const int display = SelectedDisplayNote();
    if (display < 0) {
        // No display note selected means the default is being edited: its two notes are read back
        // and set unchanged, only the attributes are new.
        b->SetDefault(b->GetDefaultNote(), b->GetDefault(nullptr, nullptr, nullptr), notehead, articulation, circled);
    } else if (input >= 0 && b->IsBound(input) && b->Lookup(input, nullptr, nullptr, nullptr) == display) {
        if (!b->Bind(input, display, notehead, articulation, circled))
            MessageBeep();
    }
    Repaint();
}

// Rewrites the rows a binding can change: the input's, its new display note's and the one it
// pointed to before, or -1 for none. If 38 moves from 72 to 76, row 76 gains a star, and row 72
// loses its own unless another input still points there.
void CPercussionBindingsPropPage::RefreshEntries(int previousDisplay)
{
    const int input = SelectedMidiNote();
    const int display = SelectedDisplayNote();
    if (input < 0 || display < 0)
        return;
    m_midi->item(input)->setText(MidiEntry(input));
    for (int i = 0; i < m_display->count(); ++i) {
        const int note = m_display->item(i)->data(Qt::UserRole).toInt();
        if (note == display || note == previousDisplay)
            m_display->item(i)->setText(DisplayEntry(note));
    }
    if (!Bindings()->IsTarget(display)) {
        QSignalBlocker block(m_display);
        m_default->setCurrentRow(0);
        m_display->setCurrentRow(-1);
        m_display->clearSelection();
    }
    Repaint();
    UpdateButtons();
}

void CPercussionBindingsPropPage::Bind()
{
    CPercussionBindings* b = Bindings();
    UpdateData(true);
    const int input = SelectedMidiNote();
    const int display = SelectedDisplayNote();
    if (!b || input < 0 || display < 0) {
        MessageBeep();
    } else {
        // Read before the call below, which replaces the old target; afterwards it could no longer
        // be found for the refresh.
        const int previous = b->IsBound(input) ? b->Lookup(input, nullptr, nullptr, nullptr) : -1;
        if (b->Bind(input, display, notehead, articulation, circled))
            RefreshEntries(previous);
        else
            MessageBeep();
    }
    m_midi->setFocus();
}

void CPercussionBindingsPropPage::Unbind()
{
    CPercussionBindings* b = Bindings();
    const int input = SelectedMidiNote();
    if (b && input >= 0 && b->IsBound(input)) {
        // Must be read before Unbind, for then the link to the display note is gone. That row
        // keeps its star if another input is bound to it.
        const int previous = b->Lookup(input, nullptr, nullptr, nullptr);
        b->Unbind(input);
        m_midi->item(input)->setText(MidiEntry(input));
        for (int i = 0; i < m_display->count(); ++i)
            if (m_display->item(i)->data(Qt::UserRole).toInt() == previous)
                m_display->item(i)->setText(DisplayEntry(previous));
        Repaint();
        // The display row stays selected, so Bind becomes the way to put the pair back while
        // Unbind is disabled.
        UpdateButtons();
    } else {
        MessageBeep();
    }
    m_midi->setFocus();
}

// Fills whatever is not selected from the present default. With display note 72 selected but no
// MIDI note, only the display side moves to 72 and the input side stays; the attributes come from
// the controls in either case.
void CPercussionBindingsPropPage::DefaultNote()
{
    CPercussionBindings* b = Bindings();
    if (b && UpdateData(true)) {
        const int input = SelectedMidiNote() >= 0 ? SelectedMidiNote() : b->GetDefaultNote();
        const int selected = SelectedDisplayNote();
        const int display = selected >= 0 ? selected : b->GetDefault(nullptr, nullptr, nullptr);
        b->SetDefault(input, display, notehead, articulation, circled);
        m_default->clear();
        auto* item = new QListWidgetItem(DisplayEntry(display), m_default);
        item->setData(Qt::UserRole, display);
        // Rebuilding the one-entry list dropped its selection, which is restored when no display
        // note holds it.
        if (selected < 0)
            m_default->setCurrentRow(0);
        Repaint();
    }
    m_midi->setFocus();
}

void CPercussionBindingsPropPage::ZapAll()
{
    CPercussionBindings* b = Bindings();
    if (b && MessageBoxText(this, LoadUiString(kStrZapAll), QString(), MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
        b->RemoveAll();
        // Read before FillLists, which clears the list and its selection.
        const int input = SelectedMidiNote();
        FillLists();
        m_midi->setCurrentRow(input);
        // Called directly because setting row -1 on a list without a current row reports no
        // change.
        OnMidiSelChange();
    }
    m_midi->setFocus();
}

void CPercussionBindingsPropPage::UpdateButtons()
{
    CPercussionBindings* b = Bindings();
    const int input = SelectedMidiNote();
    GetButton(kBindId)->setEnabled(input >= 0 && SelectedDisplayNote() >= 0);
    GetButton(kUnbindId)->setEnabled(b && input >= 0 && b->IsBound(input));
    GetButton(kZapAllId)->setEnabled(b && b->GetCount() > 0);
    // Needs no selection, as DefaultNote has a fallback for both notes.
    GetButton(kDefaultNoteId)->setEnabled(true);
}

// Takes a played note as a choice in the list that has the focus. A note that list does not hold,
// such as one with an accidental in the display list, changes nothing, and neither does playing
// while the default list has the focus.
void CPercussionBindingsPropPage::LearnNote(int note)
{
    QListWidget* box = m_midi->hasFocus() ? m_midi : m_display->hasFocus() ? m_display : nullptr;
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->data(Qt::UserRole).toInt() == note) {
            box->setCurrentRow(i);
            // The row may already be current yet deselected after clearSelection, so it is
            // selected explicitly.
            box->item(i)->setSelected(true);
            return;
        }
}

bool CPercussionBindingsPropPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (watched == m_midi || watched == m_display || watched == m_default)) {
        // Entering the default list shows the default's attributes and drops the display
        // selection, which is what makes OnAttributeChanged write later clicks into the default.
        if (watched == m_default) {
            if (CPercussionBindings* b = Bindings()) {
                int head = 0, mark = 0, circle = 0;
                b->GetDefault(&head, &mark, &circle);
                ShowAttributes(head, mark, circle);
            }
            m_default->setCurrentRow(0);
            QSignalBlocker block(m_display);
            m_display->setCurrentRow(-1);
            m_display->clearSelection();
            ShowRecommended(-1);
        } else if (watched == m_display) {
            m_default->clearSelection();
        }
        UpdateButtons();
        // Drops a note played while the focus was elsewhere, so that it does not move the
        // selection now. The observer does not exist yet while the page is being set up.
        if (m_observer)
            m_observer->last.store(-1);
        // When the focus goes from one list to another, the focus loss comes first, so the stop
        // below is followed by this start and polling goes on.
        m_learnTimer.start(200, this);
    } else if (e->type() == QEvent::FocusOut && (watched == m_midi || watched == m_display || watched == m_default)) {
        m_learnTimer.stop();
    }
    return CGenPropertyPage::eventFilter(watched, e);
}

void CPercussionBindingsPropPage::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_learnTimer.timerId()) {
        CGenPropertyPage::timerEvent(e);
        return;
    }
    // Takes the note and resets it in one atomic step, so one arriving in between is not lost. If
    // 38 and 42 both arrive between two ticks, only 42 is seen.
    const int note = m_observer ? m_observer->last.exchange(-1) : -1;
    if (note >= 0)
        LearnNote(note);
}

void CPercussionBindingsPropPage::paintEvent(QPaintEvent* e)
{
    // The base paints first, so the line joining the selected pair lies on top of the page's
    // background.
    CGenPropertyPage::paintEvent(e);
    if (!m_pairLine)
        return;
    QPainter p(this);
    CDC dc(p);
    m_pairLine->Paint(dc, m_midi, m_display);
}

HRESULT CPercussionBindingsPropPage::GetClassID(uint8_t clsid[16])
{
    std::copy(kClassId, kClassId + 16, clsid);
    return S_OK;
}

// Writes the base page's part, then the block's length in four bytes, lowest first, then the
// block; Load reads in the same order. A block of 22 bytes adds 22, 0, 0, 0 and the 22 bytes, 26
// in all. A write that throws becomes E_FAIL.
HRESULT CPercussionBindingsPropPage::Save(CFile& stream, bool clearDirty)
{
    CPercussionBindings* b = Bindings();
    if (!b)
        return E_FAIL;
    HRESULT hr = CGenPropertyPage::Save(stream, clearDirty);
    if (hr != S_OK)
        return hr;
    const uint32_t n = static_cast<uint32_t>(b->GetDataSize());
    std::vector<uint8_t> bytes(n);
    b->Save(bytes.data());
    uint8_t length[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                         static_cast<uint8_t>(n >> 24)};
    try {
        stream.Write(length, 4);
        stream.Write(bytes.data(), n);
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CPercussionBindingsPropPage::Load(CFile& stream)
{
    if (!m_track)
        return E_FAIL;
    HRESULT hr = CGenPropertyPage::Load(stream);
    if (hr != S_OK)
        return hr;
    uint8_t length[4] = {};
    std::vector<uint8_t> bytes;
    try {
        if (stream.Read(length, 4) != 4)
            return E_FAIL;
        // The top byte is widened to unsigned first, since shifting an int by 24 could reach its
        // sign bit.
        const uint32_t n = length[0] | length[1] << 8 | length[2] << 16 | static_cast<uint32_t>(length[3]) << 24;
        // The length is checked against what the stream still holds before anything is read.
        const uint64_t left = stream.GetLength() - stream.GetPosition();
        // A block is 7 bytes followed by groups of 5: 22 passes with three groups, 23 is refused.
        // The test against the rest of the stream also keeps a wrong length from causing a huge
        // allocation.
        if (n < 7 || n > left || (n - 7) % 5 != 0)
            return E_FAIL;
        bytes.resize(n);
        if (stream.Read(bytes.data(), n) != n)
            return E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
    // Loaded into a copy: a refused block leaves the bindings as they were.
    CPercussionBindings* loaded = CPercussionBindings::Create();
    if (!loaded)
        return E_OUTOFMEMORY;
    // The size check also refuses a block that was accepted but would not be saved again at the
    // same length.
    if (!loaded->Load(bytes.data(), bytes.size()) || loaded->GetDataSize() != static_cast<int>(bytes.size())) {
        CPercussionBindings::Destroy(loaded);
        return E_FAIL;
    }
    // The steps that can fail lie before this line, so the track's bindings change only once a
    // whole block has been accepted.
    m_track->SetPercussionBindings(loaded);
    // Loading may happen before the page is shown; its lists are then filled later, by
    // OnInitDialog.
    if (IsInitialized()) {
        const int input = SelectedMidiNote();
        FillLists();
        m_midi->setCurrentRow(input);
        OnMidiSelChange();
    }
    return S_OK;
}

HRESULT CPercussionBindingsPropPage::GetSizeMax(uint64_t* size)
{
    HRESULT hr = CGenPropertyPage::GetSizeMax(size);
    // Mirrors what Save adds to the base part: the four length bytes and the block.
    if (hr == S_OK && Bindings())
        *size += 4 + Bindings()->GetDataSize();
    return hr;
}

int RunPercussionBindingsSheet(CStaffView* view, CTrack* track, const StaffInfo& staff, QWidget* parent)
{
    // The page is declared before the sheet, so the sheet, which holds its address, is destroyed
    // first.
    CPercussionBindingsPropPage page(view);
    page.SetTrack(track, staff);
    const QString title = QStringLiteral("%1 -- %2")
                              .arg(LoadUiString(CPercussionBindingsPropPage::kStrSheetTitle))
                              .arg(track->GetNumber() + 1);
    CGenPropertySheet sheet(view->GetDocument(), CPercussionBindingsPropPage::kClassId, nullptr, &title, parent, 0);
    sheet.AddPage(&page);
    return sheet.DoModal();
}

int RunPercussionSheet(CStaffView* view, CTrack* track, const StaffInfo& staff, QWidget* parent)
{
    return RunPercussionBindingsSheet(view, track, staff, parent);
}
