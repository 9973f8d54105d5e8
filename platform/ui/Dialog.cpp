// Dialog base: initialisation, data exchange, OK and Cancel, controls with ids.
#include "platform/ui/Dialog.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/InterfaceFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

QWidget* CDataExchange::PrepareCtrl(int id)
{
    m_pLastControl = GetDlgItem(m_pDlgWnd, id);
    return m_pLastControl;
}

namespace {
void GiveLabelsTheirBuddies(QWidget* dialog);
}

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    setFont(CInterfaceFont::Normal());
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    EnsureInitialized();
    return exec();
}

void CDialog::EnsureInitialized()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    OnInitDialog();
    GiveLabelsTheirBuddies(this);
}

namespace {

void GiveLabelsTheirBuddies(QWidget* dialog)
{
    // As in a dialog template, a static's mnemonic moves the focus to the control that follows it
    // (the next sibling in creation order that takes the focus). A label without a buddy would show
    // its "&" as it stands.
    const QObjectList& children = dialog->children();
    for (int i = 0; i < children.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(children[i]);
        if (!label || label->buddy() || !label->text().contains(QLatin1Char('&')))
            continue;
        for (int k = i + 1; k < children.size(); ++k) {
            auto* next = qobject_cast<QWidget*>(children[k]);
            if (!next || next->isWindow() || qobject_cast<QLabel*>(next) || !(next->focusPolicy() & Qt::TabFocus))
                continue;
            label->setBuddy(next);
            break;
        }
    }
}

}  // namespace

bool CDialog::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    if (!dx.m_bFailed)
        return true;
    if (QWidget* c = dx.m_pLastControl) {
        c->setFocus(Qt::OtherFocusReason);
        if (auto* e = dynamic_cast<QLineEdit*>(c))
            e->selectAll();
    }
    return false;
}

void CDialog::EndDialog(int result)
{
    done(result);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDestroy() {}

bool CDialog::OnEraseBkgnd(CDC&)
{
    return false;
}

void CDialog::OnSize(int, int) {}

bool CDialog::OnCommand(int id, int code, QWidget*)
{
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::done(int result)
{
    QDialog::done(result);
    if (m_bInitialized) {
        m_bInitialized = false;
        OnDestroy();
    }
}

void CDialog::accept()
{
    OnCommand(IDOK, BN_CLICKED, nullptr);
}

void CDialog::reject()
{
    OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}

void CDialog::showEvent(QShowEvent* e)
{
    EnsureInitialized();
    // A dialog that code has not placed opens centred on the main window, at the size its
    // initialisation gave it (the toolkit placed it by a size that was not final yet). Shown
    // before the window system maps it, so it appears there at once.
    if (!e->spontaneous() && !testAttribute(Qt::WA_Moved))
        CenterOnMainWindow(this);
    QDialog::showEvent(e);
}

void CDialog::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    CDC dc(p);
    if (!OnEraseBkgnd(dc)) {
        p.end();
        QDialog::paintEvent(e);
    }
}

void CDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    OnSize(width(), height());
}

bool CDialog::eventFilter(QObject* watched, QEvent* e)
{
    // A double-click on a radio button is a command of its own (its first click chose it); other
    // buttons take it as a second click.
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (auto* b = dynamic_cast<QRadioButton*>(watched); b && b->isEnabled()) {
            b->setChecked(true);
            OnCommand(GetDlgCtrlID(b), BN_DOUBLECLICKED, b);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CDialog::WireButton(QWidget* button)
{
    auto* b = dynamic_cast<QAbstractButton*>(button);
    if (!b)
        return;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { OnCommand(GetDlgCtrlID(b), BN_CLICKED, b); });
    b->installEventFilter(this);
}

namespace {
template <class W>
W* Place(W* w, int id, const CRect& r, bool group = true)
{
    SetDlgCtrlID(w, id);
    SetGroupStart(w, group);
    w->setGeometry(r.ToQRect());
    w->show();
    return w;
}
}  // namespace

QLineEdit* CDialog::AddEdit(int id, const CRect& r)
{
    return Place(new QLineEdit(this), id, r);
}

QLabel* CDialog::AddStatic(int id, const QString& text, const CRect& r, int style)
{
    auto* l = new QLabel(text, this);
    SetStaticStyle(l, style);
    if (style == SS_ETCHEDHORZ) {
        l->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        l->setText(QString());
    } else if ((style & 0x1F) == SS_CENTER) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    } else if ((style & 0x1F) == SS_RIGHT) {
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    return Place(l, id, r);
}

QPushButton* CDialog::AddButton(int id, const QString& text, const CRect& r, bool isDefault)
{
    auto* b = new QPushButton(text, this);
    b->setDefault(isDefault);
    b->setAutoDefault(false);
    WireButton(b);
    return Place(b, id, r);
}

QCheckBox* CDialog::AddCheckBox(int id, const QString& text, const CRect& r, bool threeState)
{
    auto* c = new QCheckBox(text, this);
    c->setTristate(threeState);
    WireButton(c);
    return Place(c, id, r);
}

QRadioButton* CDialog::AddRadio(int id, const QString& text, const CRect& r, bool groupStart)
{
    auto* b = new QRadioButton(text, this);
    if (groupStart || !m_pRadioGroup) {
        m_pRadioGroup = new QButtonGroup(this);
        m_pRadioGroup->setExclusive(true);
    }
    m_pRadioGroup->addButton(b);
    WireButton(b);
    return Place(b, id, r, groupStart);
}

QSlider* CDialog::AddSlider(int id, const CRect& r, bool vertical)
{
    auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, this);
    // A vertical trackbar has its minimum at the top.
    s->setInvertedAppearance(vertical);
    s->setInvertedControls(vertical);
    return Place(s, id, r);
}

QComboBox* CDialog::AddCombo(int id, const CRect& r, bool editable, bool sorted)
{
    auto* c = new QComboBox(this);
    c->setEditable(editable);
    if (sorted)
        c->setInsertPolicy(QComboBox::InsertAlphabetically);
    QObject::connect(c, &QComboBox::activated, this, [this, c](int) { OnCommand(GetDlgCtrlID(c), CBN_SELCHANGE, c); });
    return Place(c, id, r);
}

void CDialog::SetClientSize(int cx, int cy)
{
    resize(cx, cy);
}
