// Tool tips on Qt's tool-tip window.
#include "ui/OurToolTipCtrl.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "settings/RegKey.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <set>

namespace {
// Shows tool tips by filtering the events of the windows that were given tools. The adding methods
// end in AddToolRect, which stores text and area and installs the filter; eventFilter then asks
// TextAt for the text under the pointer. A shared set of live controls, kept by constructor and
// destructor, lets SetToolTipsEnabled switch them together, and a cached setting gives new ones
// their state.
std::set<COurToolTipCtrl*>& Instances()
{
    static std::set<COurToolTipCtrl*> s;
    return s;
}
struct Setting {
    bool read = false;
    bool on = true;
};
Setting& Cached()
{
    static Setting s;
    return s;
}
}  // namespace

bool AreToolTipsEnabled()
{
    Setting& s = Cached();
    if (!s.read) {
        CRegKey key("");
        // A missing key or value counts as on; only a stored 0 switches the tips off.
        s.on = !key.IsOpen() || key.GetDword("ToolTips", 1) != 0;
        s.read = true;
    }
    return s.on;
}

void SetToolTipsEnabled(bool on)
{
    Setting& s = Cached();
    // The cache is set before the key is opened, so the choice holds for this run even when it
    // cannot be stored.
    s.on = on;
    s.read = true;
    CRegKey key("", CRegKeyBase::modeCreate);
    if (key.IsOpen())
        key.SetDword("ToolTips", on ? 1 : 0);
    for (COurToolTipCtrl* t : Instances())
        t->Activate(on);
    // Deactivating only holds back further tips; one already on the screen has to be taken down
    // here.
    if (!on)
        QToolTip::hideText();
}

QString ToolTipTextOf(const QString& resourceText)
{
    const qsizetype nl = resourceText.indexOf(QLatin1Char('\n'));
    // "Open a file\nOpen" gives "Open"; a text ending in its first line break gives an empty one.
    return nl < 0 ? resourceText : resourceText.mid(nl + 1);
}

COurToolTipCtrl::COurToolTipCtrl()
{
    Instances().insert(this);
    m_bActive = AreToolTipsEnabled();
}

COurToolTipCtrl::~COurToolTipCtrl()
{
    Instances().erase(this);
}

int COurToolTipCtrl::InstanceCount()
{
    return static_cast<int>(Instances().size());
}

bool COurToolTipCtrl::Create(QWidget* owner)
{
    // As the Qt parent, the owner deletes the control with itself unless the control is destroyed
    // earlier.
    setParent(owner);
    m_bActive = AreToolTipsEnabled();
    return true;
}

void COurToolTipCtrl::AddTool(QWidget* window, const QString& text)
{
    AddToolRect(window, text, CRect(), 0);
}

void COurToolTipCtrl::AddToolRes(QWidget* window, int stringId)
{
    const char* text = GetResString(GetResourceModule(), stringId);
    // A string that is not found becomes an empty text: the tool is stored but shows no tip.
    AddTool(window, ToolTipTextOf(text ? QString::fromUtf8(text) : QString()));
}

void COurToolTipCtrl::AddToolRect(QWidget* window, const QString& text, const CRect& rect, int toolId)
{
    if (!window)
        return;
    // Window and id together identify a tool, so adding the same pair again replaces it. Several
    // rectangles on one window need different ids.
    DelTool(window, toolId);
    m_tools.push_back(Tool{window, text, rect, toolId});
    // Qt keeps a filter only once per object, so a window with several tools still brings one call
    // per event.
    window->installEventFilter(this);
}

void COurToolTipCtrl::DelTool(QWidget* window, int toolId)
{
    // Tools whose window was destroyed are dropped along the way. The filter stays installed, as
    // other tools of the window may need it.
    std::erase_if(m_tools, [&](const Tool& t) { return !t.window || (t.window == window && t.id == toolId); });
}

QString COurToolTipCtrl::TextAt(const QWidget* window, QPoint pt) const
{
    for (const Tool& t : m_tools) {
        if (t.window != window)
            continue;
        // The first match in order of adding wins, so a whole-window tool covers rectangles added
        // after it.
        if (t.id == 0 || t.rect.PtInRect(pt.x(), pt.y()))
            return t.text;
    }
    return QString();
}

bool COurToolTipCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* he = static_cast<QHelpEvent*>(e);
        const QString text = (m_bActive && w) ? TextAt(w, he->pos()) : QString();
        // Without a text the event goes on to the widget, which can still show a tip of its own.
        if (!text.isEmpty()) {
            QToolTip::showText(he->globalPos(), text, w);
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}
