/*
 * Edits the record sources of up to 256 tracks in copies and writes them to the song on request.
 * AudioInputs and MidiChannels hold one entry per track number, which is also the row in the list.
 * User commands go through SetRow for each selected row; it notes the row in ChangedRows and
 * updates its text. UpdateControls then derives the radio buttons and boxes from the selected rows
 * again. Apply, run after the dialog has closed with OK, touches just the changed rows and creates
 * tracks where needed.
 */
#include "views/track/TrackSourcesPropPage.h"

#include "editing/LiveSends.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "views/base/ViewTransport.h"
#include "editing/Hints.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/UiStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

// An input of -1 with a channel mask of 0 means no source, and rows without a track start that
// way. Track numbers outside 0 to 255 are skipped, as they would fall outside the arrays. A track
// argument out of that range leaves nothing selected.
CTrackSourcesPropPage::CTrackSourcesPropPage(CTunemillDoc* doc, int track, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_doc(doc), m_song(doc ? doc->GetSong() : nullptr)
{
    setWindowTitle(tr("Track Sources"));
    AudioInputs.fill(-1);
    MidiChannels.fill(0);
    if (track >= 0 && track < 256)
        SelectedRows.insert(track);
    if (m_song) {
        const auto& tracks = m_song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            const int n = tracks.GetKeyAt(i);
            if (n < 0 || n > 255)
                continue;
            AudioInputs[n] = tracks.GetValueAt(i)->GetAudioInput();
            MidiChannels[n] = tracks.GetValueAt(i)->GetMidiInputChannels();
        }
    }

    m_list = new QTreeWidget(this);
    m_list->setGeometry(10, 10, 270, 300);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({LoadUiString(16698), LoadUiString(16794)});
    m_none = AddRadio(kNoneId, tr("&None"), CRect(295, 10, 440, 30), true);
    m_omni = AddRadio(kOmniId, tr("MIDI &Omni"), CRect(295, 34, 440, 54), false);
    m_audio = AddRadio(kAudioId, tr("&Audio"), CRect(295, 58, 440, 78), false);
    m_inputs = AddCombo(kInputId, CRect(313, 80, 470, 102), false);
    m_channels = AddRadio(kChannelsId, tr("MIDI &Channels"), CRect(295, 110, 440, 130), false);
    for (int c = 0; c < 16; ++c) {
        // Lays the boxes out four to a row: c = 5 lands in the second column of the second row, at
        // x = 353, y = 158.
        const int x = 313 + (c % 4) * 40, y = 134 + (c / 4) * 24;
        m_boxes[c] = AddCheckBox(kFirstChannelId + c, QString::number(c + 1), CRect(x, y, x + 38, y + 22), true);
        QCheckBox* box = m_boxes[c];
        // Not automatic: the click decides from the rows, not from the box.
        QObject::connect(box, &QCheckBox::clicked, this, [this, c](bool) { OnChannelBox(c); });
    }
    AddButton(IDOK, tr("OK"), CRect(295, 286, 370, 310), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(380, 286, 455, 310));
    AddButton(ID_HELP, tr("Help"), CRect(465, 286, 540, 310));
    SetClientSize(550, 320);

    for (QRadioButton* radio : {m_none, m_omni, m_audio, m_channels}) {
        QObject::connect(radio, &QRadioButton::clicked, this, [this, radio](bool) { OnSourceCommand(GetDlgCtrlID(radio)); });
    }
    QObject::connect(m_inputs, &QComboBox::activated, this, [this](int) { OnInputChosen(); });
    QObject::connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // While OnInitDialog adds and selects rows, this signal would replace SelectedRows with a
        // half-built selection.
        if (m_filling)
            return;
        // A pending choice of "MIDI Channels" belongs to the old selection and must not carry over
        // to the new one.
        m_channelsChosen = false;
        SelectedRows.clear();
        for (QTreeWidgetItem* item : m_list->selectedItems())
            SelectedRows.insert(m_list->indexOfTopLevelItem(item));
        UpdateControls();
    });
}

QRadioButton* CTrackSourcesPropPage::Radio(int id) const
{
    switch (id) {
    case kNoneId: return m_none;
    case kOmniId: return m_omni;
    case kAudioId: return m_audio;
    case kChannelsId: return m_channels;
    default: return nullptr;
    }
}

bool CTrackSourcesPropPage::OnInitDialog()
{
    const bool ok = CGenDialog::OnInitDialog();
    m_filling = true;
    const IPlayTransport& transport = ViewTransport(m_doc);
    const int inputs = transport.GetAudioInputCount();
    for (int i = 0; i < inputs; ++i)
        m_inputs->addItem(QString::fromStdString(transport.GetAudioInputDescription(i)));
    const int width = m_list->width() - 2 * m_list->frameWidth() - m_list->verticalScrollBar()->sizeHint().width();
    m_list->setColumnWidth(0, width * 3 / 5);
    const QString format = LoadUiString(16683);
    // A row is made for each number, whether the track exists or not, so that the row index equals
    // the track number everywhere in this class.
    for (int n = 0; n < 256; ++n) {
        QString text = QString(format).replace("%d", QString::number(n + 1));
        if (CTrack* track = m_song ? m_song->GetTrack(n) : nullptr)
            text += QString::fromUtf8(track->GetName());
        auto* item = new QTreeWidgetItem(m_list, {text, QString()});
        item->setSelected(SelectedRows.count(n) != 0);
        // Needs the item in the list already, since it finds the item by row.
        UpdateRowText(n);
    }
    if (!SelectedRows.empty())
        m_list->scrollToItem(m_list->topLevelItem(*SelectedRows.begin()));
    m_filling = false;
    UpdateControls();
    return ok;
}

// The handlers change rows through here, so that value, change mark and text stay in step. An
// equal value is not marked. A row set back to its first value stays marked, and Apply then writes
// that value again.
void CTrackSourcesPropPage::SetRow(int row, int input, uint32_t channels)
{
    if (AudioInputs[row] == input && MidiChannels[row] == channels)
        return;
    AudioInputs[row] = input;
    MidiChannels[row] = channels;
    ChangedRows.insert(row);
    UpdateRowText(row);
}

void CTrackSourcesPropPage::OnSourceCommand(int id)
{
    // "MIDI Channels" stays chosen while no box is checked yet, or its boxes could never be used.
    m_channelsChosen = id == kChannelsId;
    for (int row : SelectedRows) {
        switch (id) {
        case kNoneId:
            SetRow(row, -1, 0);
            break;
        case kOmniId:
            SetRow(row, -1, CTrack::AllMidiChannels);
            break;
        case kAudioId: {
            // Takes the first input when none is chosen yet. The max below keeps -1 out of the
            // row, where it would mean no audio input.
            if (m_inputs->count() > 0 && m_inputs->currentIndex() < 0)
                m_inputs->setCurrentIndex(0);
            SetRow(row, std::max(0, m_inputs->currentIndex()), 0);
            break;
        }
        case kChannelsId: {
            // Collects the fully checked boxes; a half-checked one, set in just some of the rows,
            // is left out. Channels 1 and 10 give bits 0 and 9, or 0x201.
            uint32_t mask = 0;
            for (int c = 0; c < 16; ++c)
                if (m_boxes[c]->checkState() == Qt::Checked)
                    mask |= 1u << c;
            SetRow(row, -1, mask);
            break;
        }
        default:
            break;
        }
    }
    UpdateControls();
}

// Reached while the Audio button is checked, as UpdateControls disables the list otherwise.
void CTrackSourcesPropPage::OnInputChosen()
{
    const int input = m_inputs->currentIndex();
    for (int row : SelectedRows)
        SetRow(row, input, MidiChannels[row]);
    UpdateControls();
}

void CTrackSourcesPropPage::OnChannelBox(int c)
{
    // Decided over all selected rows before the first is written, so that each row gets the same
    // treatment. With masks 0x1 and 0x5, a click on channel 3 clears bit 2 in both; a second click
    // sets it in both.
    bool any = false;
    for (int row : SelectedRows)
        any = any || (MidiChannels[row] & (1u << c));
    // A checked or indeterminate box takes the channel away from every selected row.
    for (int row : SelectedRows)
        SetRow(row, AudioInputs[row], any ? (MidiChannels[row] & ~(1u << c)) : (MidiChannels[row] | (1u << c)));
    m_boxes[c]->setCheckState(any ? Qt::Unchecked : Qt::Checked);
    UpdateControls();
}

// An audio input takes precedence over MIDI channels in the text. A mask with its top bit set is
// negative as a signed number and gets one fixed text instead of a list of channels.
void CTrackSourcesPropPage::UpdateRowText(int row)
{
    QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr;
    if (!item)
        return;
    QString text;
    const uint32_t mask = MidiChannels[row];
    if (AudioInputs[row] != -1) {
        text = QString::fromStdString(ViewTransport(m_doc).GetAudioInputDescription(AudioInputs[row]));
    } else if (static_cast<int32_t>(mask) > 0) {
        text = LoadUiString(17316);
        for (int c = 0; c < 16; ++c)
            if (mask & (1u << c))
                text += QStringLiteral(" %1,").arg(c + 1);
        // Removes the comma after the last channel: " 1, 10," becomes " 1, 10".
        text.chop(1);
    } else if (static_cast<int32_t>(mask) < 0) {
        text = LoadUiString(17318);
    } else {
        text = LoadUiString(16749);
    }
    item->setText(1, text);
}

// Works out what the selected rows have in common and shows it. It reads the rows, never the
// controls, so it must run after they have changed. It sets off no handlers, because Qt does not
// emit clicked or activated for changes made by code.
void CTrackSourcesPropPage::UpdateControls()
{
    bool sameInput = true, anyInput = false, anyChannels = false, allOmni = true;
    // -2 means no row has been seen yet; -1 is already taken for no audio input.
    int input = -2;
    int have[16] = {};
    for (int row : SelectedRows) {
        if (AudioInputs[row] != -1)
            anyInput = true;
        if (input == -2)
            input = AudioInputs[row];
        else if (input != AudioInputs[row])
            sameInput = false;
        if (MidiChannels[row] != 0)
            anyChannels = true;
        if (!(MidiChannels[row] & CTrack::AllMidiChannels))
            allOmni = false;
        for (int c = 0; c < 16; ++c)
            if (MidiChannels[row] & (1u << c))
                ++have[c];
    }
    const int count = static_cast<int>(SelectedRows.size());
    QRadioButton* checked = nullptr;
    // Audio needs the same input in each row and no MIDI channels. The MIDI and None choices need
    // rows without an audio input. A mix of audio and MIDI rows, or of different inputs, fits none
    // of these, and no button is checked. An empty selection counts as None unless "MIDI Channels"
    // was just chosen.
    if (count > 0 && sameInput && input >= 0 && !anyChannels)
        checked = m_audio;
    else if (!anyInput && anyChannels)
        checked = allOmni ? m_omni : m_channels;
    else if (!anyInput && m_channelsChosen)
        checked = m_channels;
    else if (!anyInput && !anyChannels)
        checked = m_none;
    for (QRadioButton* radio : {m_none, m_omni, m_audio, m_channels}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the change. Otherwise a mixed selection could not show all four unchecked.
        radio->setAutoExclusive(false);
        radio->setChecked(radio == checked);
        radio->setAutoExclusive(true);
    }
    if (checked == m_audio && input < m_inputs->count())
        m_inputs->setCurrentIndex(input);
    m_inputs->setEnabled(checked == m_audio);
    for (int c = 0; c < 16; ++c) {
        m_boxes[c]->setEnabled(checked == m_channels);
        // Testing for 0 first matters for an empty selection, where count is 0 too and the box
        // would otherwise show as checked. With three rows, 0 gives unchecked, 3 checked, and 1 or
        // 2 half-checked.
        m_boxes[c]->setCheckState(have[c] == 0 ? Qt::Unchecked
                                  : have[c] == count ? Qt::Checked
                                                     : Qt::PartiallyChecked);
    }
}

// Writes the changed rows to the song. Returns false without a song or document, or when a track
// could not be created; in that case the remaining rows are skipped, while those already written
// stay.
bool CTrackSourcesPropPage::Apply()
{
    if (!m_song || !m_doc)
        return false;
    bool ok = true;
    for (int n : ChangedRows) {
        const int input = AudioInputs[n];
        const uint32_t channels = MidiChannels[n];
        CTrack* track = m_song->GetTrack(n);
        // Clearing a source never creates a track: an existing one loses both kinds of input, and
        // an empty row stays empty.
        if (input == -1 && channels == 0) {
            if (track) {
                track->SetAudioInput(-1);
                track->SetMidiInputChannels(0, 0xFFFFFFFFu);
            }
            continue;
        }
        if (!track) {
            track = CTrack::Create(m_song, n);
            if (!track) {
                WarningMessageText(LoadUiString(16408));
                ok = false;
                break;
            }
            if (input >= 0) {
                // The first audio output, panned to the input's side.
                track->SetPort(-1);
                // Even inputs go hard left and odd ones hard right: input 2 gets pan 0, input 3
                // gets 127. An existing track keeps its port and pan.
                SetTrackPan(LiveSendsOf(track), *track, input % 2 == 0 ? 0 : 127);
            }
            m_doc->NotifyViews(nullptr, hintTrackReplaced, n);
        }
        // The new source goes in before the old one leaves, so that an armed track is never
        // without a source on the way (which disarms it).
        if (input == -1) {
            track->SetMidiInputChannels(channels, 0xFFFFFFFFu);
            track->SetAudioInput(-1);
        } else {
            track->SetAudioInput(input);
            track->SetMidiInputChannels(channels, 0xFFFFFFFFu);
        }
    }
    // Also after a failure: the rows already applied must show.
    if (!ChangedRows.empty()) {
        m_doc->NotifyViews(nullptr, hintTracksChanged, -1);
        m_doc->SetModifiedFlag(true);
    }
    return ok;
}

void CTrackSourcesPropPage::OnOK()
{
    CGenDialog::OnOK();
}

// The result tells whether the user confirmed, not whether each row could be applied; Apply shows
// its own message for a failed track. After a cancel the edited copies are dropped and the song is
// as it was.
bool ShowTrackSourcesDlg(CTunemillDoc* doc, int track, QWidget* parent)
{
    CTrackSourcesPropPage page(doc, track, parent);
    if (page.DoModal() != IDOK)
        return false;
    page.Apply();
    return true;
}
