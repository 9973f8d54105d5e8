/*
 * Builds the property controls, fills them from the public fields the caller has set, and sends
 * the user's edits to the track from signal handlers. OnInitDialog first copies the track's values
 * into m_saved and then fills the lists. The port, channel and bank handlers write to the track
 * first and then refill the dependent lists from what the track now holds. OnOK reads the controls
 * back into the public fields, while OnCancel writes m_saved back to the track. The first entry of
 * the channel, bank and patch lists stands for -1, so a channel or patch is its list index less
 * one.
 */
#include "views/track/TrackPropsDlg.h"

#include "editing/LiveSends.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "views/base/ViewTransport.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/dialogs/AssignInstrumentsDlg.h"
#include "instruments/dialogs/PatchBrowserDlg.h"
#include "platform/ui/MessageBox.h"
#include "song/Track.h"
#include "views/track/TrackCellText.h"
#include "views/track/TrackColumn.h"
#include "views/track/TrackView.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <bit>

namespace {


// The audio engine names no material types yet: their numbers stand in.
constexpr int kMaterialTypes = 14;

} // namespace

// The controls are created empty here. Their contents wait for OnInitDialog, because the caller
// sets the public fields between construction and showing the dialog. The handlers connected here
// do nothing without a track.
CTrackPropsDlg::CTrackPropsDlg(CTunemillDoc* doc, CTrack* track, CTrackView* grid, int columnKind, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_doc(doc), m_track(track), m_grid(grid), m_focusId(FocusIdOf(columnKind))
{
    setWindowTitle(tr("Track Properties"));
    BindProperty(kPanId, &m_pan);
    BindProperty(kVolumeId, &m_volume);
    BindProperty(kVelPlusId, &m_velPlus);
    BindProperty(kKeyPlusId, &m_keyPlus);

    m_title = AddStatic(kTitleId, QString(), CRect(10, 10, 360, 28));
    // Makes the label the combo's buddy, so the label's mnemonic key moves the focus to the combo.
    auto row = [this](int y, const QString& label, QComboBox* combo) {
        AddStatic(0, label, CRect(10, y + 3, 130, y + 21))->setBuddy(combo);
        return combo;
    };
    m_source = row(34, tr("&Source:"), AddCombo(kSourceId, CRect(130, 34, 360, 56), false));
    m_portList = row(62, tr("Po&rt:"), AddCombo(kPortId, CRect(130, 62, 360, 84), false));
    m_channelList = row(90, tr("&Channel:"), AddCombo(kChannelId, CRect(130, 90, 220, 112), false));
    m_method = row(118, tr("Bank Select &Method:"), AddCombo(kMethodId, CRect(130, 118, 360, 140), false));
    m_bankBox = row(146, tr("&Bank:"), AddCombo(kBankId, CRect(130, 146, 360, 168), true));
    m_patchList = row(174, tr("Patc&h:"), AddCombo(kPatchId, CRect(130, 174, 330, 196), false));
    m_browse = AddButton(kBrowseId, QStringLiteral(">"), CRect(334, 174, 360, 196));
    m_browse->setToolTip(tr("Patch Browser"));
    // x is the label's left edge and the edit starts 75 further right: Key+ at x = 10 has its
    // label from 10 to 85 and its edit from 85 to 145.
    auto edit = [this](int id, int x, int y, const QString& label) {
        QLineEdit* e = AddEdit(id, CRect(x + 75, y, x + 135, y + 22));
        AddStatic(0, label, CRect(x, y + 3, x + 75, y + 21))->setBuddy(e);
        return e;
    };
    m_keyEdit = edit(kKeyPlusId, 10, 206, tr("&Key+:"));
    m_velEdit = edit(kVelPlusId, 190, 206, tr("Ve&locity+:"));
    m_panEdit = edit(kPanId, 10, 234, tr("&Pan:"));
    m_volEdit = edit(kVolumeId, 190, 234, tr("&Volume:"));
    AddButton(IDOK, tr("OK"), CRect(10, 272, 85, 296), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(95, 272, 170, 296));
    QPushButton* instruments = AddButton(kInstrumentsId, tr("&Instruments..."), CRect(180, 272, 280, 296));
    QObject::connect(instruments, &QPushButton::clicked, this, [this] { OnInstruments(); });
    AddButton(ID_HELP, tr("Help"), CRect(290, 272, 365, 296));
    SetClientSize(375, 306);

    // Qt emits activated for a choice by the user, not for setCurrentIndex, so code may select
    // entries in these lists without setting off the handlers.
    QObject::connect(m_portList, &QComboBox::activated, this, [this](int) { OnPortSelected(); });
    QObject::connect(m_channelList, &QComboBox::activated, this, [this](int) { OnChannelSelected(); });
    QObject::connect(m_method, &QComboBox::activated, this, [this](int index) {
        if (m_track && index >= 0)
            SetTrackBankMethod(LiveSendsOf(m_track), *m_track, m_method->itemData(index).toInt());
    });
    // Unlike activated, editTextChanged also fires when code changes the text. That is why
    // FillBankList blocks the box's signals and OnBankChosen sets m_inBankEdit.
    QObject::connect(m_bankBox, &QComboBox::editTextChanged, this, [this](const QString& t) { OnBankEdited(t); });
    QObject::connect(m_bankBox, &QComboBox::activated, this, [this](int index) { OnBankChosen(index); });
    // Entry 0 passes patch -1, entry 1 patch 0, and so on.
    QObject::connect(m_patchList, &QComboBox::activated, this, [this](int index) {
        if (m_track)
            SetTrackPatch(LiveSendsOf(m_track), *m_track, index - 1);
    });
    QObject::connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    for (QLineEdit* e : {m_keyEdit, m_velEdit, m_panEdit, m_volEdit}) {
        // Text that does not parse, such as a half-typed number, leaves the track with its last
        // good value: the later branches test for a different edit, so nothing else happens. A
        // successful Parse has already stored the number in the property's m_value. Key+ and
        // Velocity+ also refresh the track's output through the document; pan and volume do not.
        QObject::connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
            if (!m_track)
                return;
            const std::string s = text.toStdString();
            if (e == m_keyEdit && m_keyPlus.Parse(s.c_str(), nullptr)) {
                SetTrackKeyPlus(LiveSendsOf(m_track), *m_track, m_keyPlus.m_value);
                m_doc->UpdateTrackOutput(m_track->GetNumber());
            } else if (e == m_velEdit && m_velPlus.Parse(s.c_str(), nullptr)) {
                SetTrackVelPlus(LiveSendsOf(m_track), *m_track, m_velPlus.m_value);
                m_doc->UpdateTrackOutput(m_track->GetNumber());
            } else if (e == m_panEdit && m_pan.Parse(s.c_str(), nullptr)) {
                SetTrackPan(LiveSendsOf(m_track), *m_track, m_pan.m_value);
            } else if (e == m_volEdit && m_volume.Parse(s.c_str(), nullptr)) {
                SetTrackVolume(LiveSendsOf(m_track), *m_track, m_volume.m_value);
            }
        });
    }
}

// Column kinds without a case of their own put the focus on the port list.
int CTrackPropsDlg::FocusIdOf(int kind)
{
    switch (kind) {
    case ColSource: return kSourceId;
    case ColKeyPlus: return kKeyPlusId;
    case ColVelPlus: return kVelPlusId;
    case ColChannel: return kChannelId;
    case ColBank: return kBankId;
    case ColPatch: return kPatchId;
    case ColVolume: return kVolumeId;
    case ColPan: return kPanId;
    default: return kPortId;
    }
}

// Reads both typed numbers and list entries of the form "number-name": "130-Strings" gives 130,
// because reading stops at the first character that is not a digit. The limit is applied at every
// digit, so a long number cannot overflow: "99999" reaches 9999 and then stops at 16383. "-5"
// gives -1, as it does not start with a digit.
int CTrackPropsDlg::ParseBank(const QString& text)
{
    if (text.isEmpty() || !text[0].isDigit())
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = std::min(16383, value * 10 + c.digitValue());
    }
    return value;
}

// Lists audio outputs under negative port numbers and MIDI outputs from 0 up. With two audio and
// three MIDI outputs the data run -2, -1, 0, 1, 2. The selection comes from m_port, not from the
// track, so a caller that wants the track's present port must set m_port first, as
// OnChannelSelected does.
void CTrackPropsDlg::FillPortList()
{
    const QSignalBlocker block(m_portList);
    m_portList->clear();
    const IPlayTransport& transport = ViewTransport(m_doc);
    const int audio = transport.GetAudioPortCount(), midi = transport.GetMidiOutPortCount();
    const QIcon audioIcon(QPixmap::fromImage(CTrackView::PortIcon(true)));
    const QIcon midiIcon(QPixmap::fromImage(CTrackView::PortIcon(false)));
    const int channel = m_track ? m_track->GetChannel() : -1;
    auto add = [&](int port) {
        const bool isAudio = CTrack::IsAudioPort(port);
        const std::string text = isAudio ? transport.GetPortName(port) : FormatPortName(transport, port, channel);
        m_portList->addItem(isAudio ? audioIcon : midiIcon, QString::fromStdString(text), port);
    };
    for (int port = -audio; port < midi; ++port)
        add(port);
    // Looked up by port number, since the index of a port shifts with the number of audio outputs.
    int index = m_portList->findData(m_port);
    if (index < 0) {
        // An output that is no longer there still shows, selected, at the end.
        add(m_port);
        index = m_portList->count() - 1;
    }
    m_portList->setCurrentIndex(index);
    // Remembered so that OnPortSelected can return to this entry when it refuses a choice.
    m_lastPort = index;
}

bool CTrackPropsDlg::OnInitDialog()
{
    const bool ok = CGenDialog::OnInitDialog();
    if (m_track) {
        // Must be taken before any handler can write to the track, as OnCancel restores exactly
        // these values. The record source is left out because the dialog never writes it to the
        // track.
        m_saved = {m_track->GetPort(), m_track->GetChannel(), m_track->GetBank(), m_track->GetPatch(),
                   m_track->GetKeyPlus(), m_track->GetVelPlus(), m_track->GetPan(), m_track->GetVolume(),
                   m_track->GetBankMethod()};
        const int current = m_doc ? m_doc->GetCurrentTrack() : m_track->GetNumber();
        m_title->setText(LoadUiString(16683).replace("%d", QString::number(current + 1)) + QString::fromUtf8(m_track->GetName()));
    }
    // The + 1 turns a patch into its list index. It also keeps patch -1 apart from the selection
    // value -1, which asks FillPatchList to keep the present entry: patch -1 becomes index 0.
    FillPatchList(m_port, m_channel, m_bank, m_patch + 1);
    FillPortList();
    {
        const QSignalBlocker block(m_method);
        m_method->clear();
        const int methods[][2] = {{16571, 0}, {16573, 1}, {16572, 2}, {16574, 3}};
        // Port and channel can be negative here, for an audio port or for no channel; the lookup
        // then uses 0 instead.
        CInstrument* instrument = GetAssignedInstrument(std::max(0, m_port), std::max(0, m_channel));
        for (auto [id, data] : methods) {
            QString text = LoadUiString(id);
            // The instrument's own method is marked.
            if (instrument && instrument->GetBankSelectMethod() == data)
                text += QStringLiteral(" *");
            m_method->addItem(text, data);
        }
        m_method->setCurrentIndex(m_method->findData(m_bankMethod));
    }
    FillBankList(m_port, m_channel, m_bank);
    {
        const QSignalBlocker block(m_channelList);
        m_channelList->clear();
        m_channelList->addItem(LoadUiString(16749));
        for (int c = 1; c <= 16; ++c)
            m_channelList->addItem(QString::number(c));
        // Channel -1 selects entry 0 and channel 15 selects entry 16, which is labelled "16".
        m_channelList->setCurrentIndex(std::clamp(m_channel + 1, 0, 16));
    }
    {
        const QSignalBlocker block(m_source);
        m_source->clear();
        const QIcon audioIcon(QPixmap::fromImage(CTrackView::PortIcon(true)));
        const QIcon midiIcon(QPixmap::fromImage(CTrackView::PortIcon(false)));
        // The order of the entries is a contract with the index arithmetic below and in OnOK:
        // none, the audio inputs, omni, then sixteen channels. With two inputs, none is 0, the
        // inputs are 1 and 2, omni is 3 and the channels are 4 to 19. A mask with only bit 4 set
        // then selects 2 + 2 + 4 = 8, "MIDI Channel 5".
        m_source->addItem(LoadUiString(16749), kSourceNone);
        const IPlayTransport& transport = ViewTransport(m_doc);
        const int inputs = transport.GetAudioInputCount();
        for (int i = 0; i < inputs; ++i)
            m_source->addItem(audioIcon, QString::fromStdString(transport.GetAudioInputDescription(i)), kSourceAudio);
        m_source->addItem(midiIcon, QStringLiteral("MIDI Omni"), kSourceOmni);
        for (int c = 1; c <= 16; ++c)
            m_source->addItem(midiIcon, QStringLiteral("MIDI Channel %1").arg(c), kSourceMidiChannel);
        int index = -1;
        // An audio input number beyond the present inputs matches none of these cases. It leaves
        // the list without a selection, and OnOK then keeps the number.
        if (m_audioInput >= 0 && m_audioInput < inputs)
            index = m_audioInput + 1;
        else if (m_audioInput < 0 && m_midiChannels == CTrack::AllMidiChannels)
            index = inputs + 1;
        else if (m_audioInput < 0 && std::popcount(m_midiChannels) == 1 && (m_midiChannels & 0xFFFF))
            index = inputs + 2 + std::countr_zero(m_midiChannels);
        else if (m_audioInput < 0 && m_midiChannels == 0)
            index = 0;
        // Several channels: nothing selected, and OK keeps them.
        m_source->setCurrentIndex(index);
    }
    // The source cannot be changed during playback, nor can the port of a track on an audio
    // output. A MIDI track may still change port, but OnPortSelected refuses an audio one.
    const bool playing = ViewTransport(m_doc).IsRunning();
    m_source->setEnabled(!playing);
    if (playing && CTrack::IsAudioPort(m_port))
        m_portList->setEnabled(false);
    for (QWidget* w : findChildren<QWidget*>())
        if (GetDlgCtrlID(w) == m_focusId) {
            w->setFocus();
            break;
        }
    (void)ok;
    return false;  // the focus was set here
}

// Rebuilds the patch list for a port, channel and bank. selection is a list index, not a patch,
// and -1 keeps the present index. The track is not written here.
void CTrackPropsDlg::FillPatchList(int port, int channel, int bank, int selection)
{
    m_patchList->setEnabled(true);
    m_patchList->setUpdatesEnabled(false);
    const QSignalBlocker block(m_patchList);
    // Must be read before clear(), which resets the current index.
    if (selection == -1)
        selection = m_patchList->currentIndex();
    m_patchList->clear();
    m_patchList->addItem(LoadUiString(16749));
    if (CTrack::IsAudioPort(port)) {
        for (int i = 1; i <= kMaterialTypes; ++i)
            m_patchList->addItem(QString::number(i));
        // Folds a larger patch number into the material types: index 21 (patch 20) becomes 20 % 14
        // + 1 = 7. Index 0 stays 0, so "no patch" survives.
        if (selection > 0)
            selection = (selection - 1) % kMaterialTypes + 1;
    } else {
        CInstrument* instrument = GetAssignedInstrument(port, std::max(0, channel));
        CNameList* names = instrument ? instrument->GetPatchNames(bank) : nullptr;
        // Patches without a name, or with no instrument assigned, show their number counted from
        // 0, unlike the material types above, which count from 1.
        for (int i = 0; i < 128; ++i) {
            const char* name = names ? names->GetItemName(i) : nullptr;
            m_patchList->addItem(name && *name ? QString::fromUtf8(name) : QString::number(i));
        }
    }
    // The clamp turns an index of -1, left by a list that had no selection, into entry 0.
    m_patchList->setCurrentIndex(std::clamp(selection, 0, m_patchList->count() - 1));
    m_patchList->setUpdatesEnabled(true);
}

// Lists the banks the assigned instrument has patch names for. On an audio port the first entry
// stays the only one. As signals are blocked, the new text does not reach OnBankEdited, and the
// track keeps its bank.
void CTrackPropsDlg::FillBankList(int port, int channel, int bank)
{
    const QSignalBlocker block(m_bankBox);
    m_bankBox->clear();
    m_bankBox->addItem(LoadUiString(16749), -1);
    // -1 means the bank has not been found in the list so far; bank -1 is entry 0 from the start.
    int selected = bank == -1 ? 0 : -1;
    if (CInstrument* instrument = CTrack::IsMidiPort(port) ? GetAssignedInstrument(port, std::max(0, channel)) : nullptr) {
        const auto& lists = instrument->GetBankPatchLists();
        for (int i = 0; i < lists.GetCount(); ++i) {
            // A key holds the bank with an any-patch half; the any-bank entry is no bank to choose.
            const int b = CInstrument::KeyBank(lists.GetKeyAt(i));
            CNameList* list = lists.GetValueAt(i);
            if (b == -1 || !list)
                continue;
            // The leading number matters: ParseBank reads the bank back from this text, not from
            // the item data.
            m_bankBox->addItem(QStringLiteral("%1-%2").arg(b).arg(QString::fromStdString(list->GetName())), b);
            if (b == bank)
                selected = m_bankBox->count() - 1;
        }
    }
    m_bankBox->setCurrentIndex(selected);
    // A bank the instrument does not list, say 5, shows as plain "5", which ParseBank also
    // understands.
    if (selected >= 0)
        m_bankBox->setEditText(m_bankBox->itemText(selected));
    else
        m_bankBox->setEditText(bank == -1 ? LoadUiString(16749) : QString::number(bank));
}

// Selects the track's own method again after a handler has changed its port, channel and bank. No
// signal blocking is needed, since the list's handler listens to activated.
void CTrackPropsDlg::ShowTrackMethod()
{
    if (m_track)
        m_method->setCurrentIndex(m_method->findData(m_track->GetBankMethod()));
}

void CTrackPropsDlg::OnPortSelected()
{
    if (!m_track)
        return;
    const int port = m_portList->currentData().toInt();
    // During playback an audio output is refused with a beep and the list goes back to the last
    // accepted entry. The track has not been touched at this point.
    if (ViewTransport(m_doc).IsRunning() && CTrack::IsAudioPort(port)) {
        MessageBeep();
        m_portList->setCurrentIndex(m_lastPort);
        return;
    }
    m_lastPort = m_portList->currentIndex();
    m_track->SetPort(port);
    m_method->update();
    // The bank is read from the box before FillBankList rewrites its text, and it is set after the
    // port, so that it goes out on the new one.
    SetTrackBank(LiveSendsOf(m_track), *m_track, ParseBank(m_bankBox->currentText()));
    m_doc->UpdateTrackOutput(m_track->GetNumber());
    FillPatchList(port, m_track->GetChannel(), m_track->GetBank(), -1);
    FillBankList(port, m_track->GetChannel(), m_track->GetBank());
    ShowTrackMethod();
}

// Follows the same order as OnPortSelected: channel, then bank, then output, and last the lists,
// which read the track's new values.
void CTrackPropsDlg::OnChannelSelected()
{
    if (!m_track)
        return;
    m_track->SetChannel(m_channelList->currentIndex() - 1);
    SetTrackBank(LiveSendsOf(m_track), *m_track, ParseBank(m_bankBox->currentText()));
    m_doc->UpdateTrackOutput(m_track->GetNumber());
    FillPatchList(m_track->GetPort(), m_track->GetChannel(), m_track->GetBank(), -1);
    FillBankList(m_track->GetPort(), m_track->GetChannel(), m_track->GetBank());
    // The instrument names in the port list follow the channel.
    const int index = m_portList->currentIndex();
    // FillPortList selects by m_port, which still holds the caller's value until OnOK. It is lent
    // the track's present port for the refill and then restored.
    const int saved = m_port;
    m_port = m_track->GetPort();
    FillPortList();
    m_port = saved;
    m_portList->setCurrentIndex(index);
    ShowTrackMethod();
}

// Runs on each keystroke, so the patch names follow the bank while it is being typed. Text without
// a leading digit sets bank -1.
void CTrackPropsDlg::OnBankEdited(const QString& text)
{
    if (m_inBankEdit || !m_track)
        return;
    m_inBankEdit = true;
    SetTrackBank(LiveSendsOf(m_track), *m_track, ParseBank(text));
    if (text == LoadUiString(16749) && m_bankBox->lineEdit()) {
        // So that the next keystroke overwrites it.
        m_bankBox->lineEdit()->selectAll();
    }
    FillPatchList(m_track->GetPort(), m_track->GetChannel(), m_track->GetBank(), -1);
    m_inBankEdit = false;
}

void CTrackPropsDlg::OnBankChosen(int index)
{
    if (!m_track || index < 0)
        return;
    // Without the flag, setEditText could run OnBankEdited for the same text, and the bank would
    // be applied once there and once more below.
    m_inBankEdit = true;
    m_bankBox->setEditText(m_bankBox->itemText(index));
    m_inBankEdit = false;
    SetTrackBank(LiveSendsOf(m_track), *m_track, ParseBank(m_bankBox->itemText(index)));
    FillPatchList(m_track->GetPort(), m_track->GetChannel(), m_track->GetBank(), -1);
}

// The assignments may have changed whichever way that dialog was closed, so the lists are refilled
// without asking for a result. The current patch entry is kept by index, though its name may
// differ.
void CTrackPropsDlg::OnInstruments()
{
    if (!m_track)
        return;
    ShowAssignInstrumentsDlg(std::max(0, m_track->GetPort()), std::max(0, m_track->GetChannel()), this);
    m_bankBox->setFocus();
    // Without a channel the lists are shown for bank -1; the track's own bank is not changed here.
    const int bank = m_track->GetChannel() < 0 ? -1 : m_track->GetBank();
    FillPatchList(m_track->GetPort(), m_track->GetChannel(), bank, -1);
    FillBankList(m_track->GetPort(), m_track->GetChannel(), bank);
    m_portList->update();
    m_method->update();
}

// With no instrument assigned there is nothing to browse, and just the focus moves.
void CTrackPropsDlg::OnBrowse()
{
    if (!m_track)
        return;
    m_patchList->setFocus();
    CInstrument* instrument = GetAssignedInstrument(std::max(0, m_track->GetPort()), std::max(0, m_track->GetChannel()));
    if (!instrument)
        return;
    CPatchBrowserDlg browser(instrument, m_track, this);
    // The browser works on the track itself; the callback sends the stored patch on, so that a
    // change can be heard while the browser is still open.
    browser.onTrackPatchChanged = [](const CTrack& track) { SendStoredPatch(LiveSendsOf(&track), track); };
    if (browser.DoModal() != IDOK)
        return;
    // The lists follow the browser's choice; patch + 1 is the list index. After a cancel they stay
    // as they were.
    FillBankList(m_track->GetPort(), m_track->GetChannel(), browser.GetBank());
    FillPatchList(m_track->GetPort(), m_track->GetChannel(), browser.GetBank(), browser.GetPatch() + 1);
}

// Copies the controls into the public fields for the caller. The bank comes from the text, because
// a typed bank need not have a list entry. A source list without a selection leaves m_audioInput
// and m_midiChannels untouched.
void CTrackPropsDlg::OnOK()
{
    m_port = m_portList->currentData().toInt();
    m_channel = m_channelList->currentIndex() - 1;
    m_bank = ParseBank(m_bankBox->currentText());
    m_patch = m_patchList->currentIndex() - 1;
    m_bankMethod = m_method->currentData().toInt();
    const int index = m_source->currentIndex();
    if (index >= 0) {
        switch (m_source->itemData(index).toInt()) {
        case kSourceNone:
            m_audioInput = -1;
            m_midiChannels = 0;
            break;
        case kSourceAudio:
            m_audioInput = index - 1;
            m_midiChannels = 0;
            break;
        case kSourceOmni:
            m_audioInput = -1;
            m_midiChannels = CTrack::AllMidiChannels;
            break;
        default: {
            // Reverses the index arithmetic of OnInitDialog: with two inputs, entry 8 gives 8 - 2
            // - 2 = 4 and so sets bit 4. The input count must be the one the list was filled with.
            // The clamp keeps the shift within the sixteen channel bits.
            const int channel = index - ViewTransport(m_doc).GetAudioInputCount() - 2;
            m_audioInput = -1;
            m_midiChannels = 1u << std::clamp(channel, 0, 15);
            break;
        }
        }
    }
    CGenDialog::OnOK();
}

// Writes the snapshot back through the same setters the handlers use, port and channel first, so
// that the values after them go out on the restored output. OnInitDialog must have run, as it
// fills m_saved.
void CTrackPropsDlg::OnCancel()
{
    CGenDialog::OnCancel();
    if (!m_track)
        return;
    m_track->SetPort(m_saved.port);
    m_track->SetChannel(m_saved.channel);
    SetTrackBank(LiveSendsOf(m_track), *m_track, m_saved.bank);
    SetTrackPatch(LiveSendsOf(m_track), *m_track, m_saved.patch);
    SetTrackKeyPlus(LiveSendsOf(m_track), *m_track, m_saved.keyPlus);
    SetTrackVelPlus(LiveSendsOf(m_track), *m_track, m_saved.velPlus);
    SetTrackPan(LiveSendsOf(m_track), *m_track, m_saved.pan);
    SetTrackVolume(LiveSendsOf(m_track), *m_track, m_saved.volume);
    SetTrackBankMethod(LiveSendsOf(m_track), *m_track, m_saved.method);
    if (m_doc)
        m_doc->UpdateTrackOutput(m_track->GetNumber());
}
