#include "ui/ThreadMsg.h"

#include "QRVUtil/Dict.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

class CThreadMsgEvent : public QEvent {
public:
    CThreadMsgEvent(int type, uintptr_t w, intptr_t l) : QEvent(QEvent::Type(type)), wParam(w), lParam(l) {}
    uintptr_t wParam;
    intptr_t lParam;
};

// Receives the posted messages on the thread it lives on.
class CThreadMsgReceiver : public QObject {
public:
    bool event(QEvent* e) override { return DispatchThreadMsg(e) || QObject::event(e); }
};

std::mutex g_namesLock;
std::map<std::string, int>& Names()
{
    static std::map<std::string, int> names;
    return names;
}

int g_instances = 0;
CDict<int, CThreadMsg*>* g_dict = nullptr;
// Not destroyed at exit: an object kept until the program ends still owns its receiver then.
std::map<QThread*, CThreadMsgReceiver*>& Receivers()
{
    static auto* receivers = new std::map<QThread*, CThreadMsgReceiver*>;
    return *receivers;
}
std::mutex g_receiversLock;

// Qt's posted-event queue orders each hand-over from the posting thread to the receiving one, but
// behind locks the distribution's Qt takes where the thread sanitizer cannot see them; this counter,
// stepped with release after a message is made and read with acquire before one is handled, states
// that order where it can. Every earlier post's writes are covered: the steps form one release
// sequence.
std::atomic<unsigned> g_handOver{0};

} // namespace

int RegisterThreadMessage(const char* name)
{
    std::lock_guard<std::mutex> guard(g_namesLock);
    auto it = Names().find(name ? name : "");
    if (it != Names().end())
        return it->second;
    int type = QEvent::registerEventType();
    Names()[name ? name : ""] = type;
    return type;
}

CThreadMsg::CThreadMsg(const char* name)
    : m_message(RegisterThreadMessage(name)), m_thread(QThread::currentThread())
{
    if (g_instances++ == 0)
        g_dict = new CDict<int, CThreadMsg*>(16);
    CThreadMsg* existing = nullptr;
    if (!g_dict->Lookup(m_message, existing))
        g_dict->SetAt(m_message, this);
    std::lock_guard<std::mutex> guard(g_receiversLock);
    if (!Receivers().count(m_thread))
        Receivers()[m_thread] = new CThreadMsgReceiver;
}

CThreadMsg::~CThreadMsg()
{
    CThreadMsg* existing = nullptr;
    if (g_dict && g_dict->Lookup(m_message, existing) && existing == this)
        g_dict->RemoveKey(m_message);
    if (--g_instances == 0) {
        delete g_dict;
        g_dict = nullptr;
        // The receivers go with the last object; messages still posted to them go with them.
        std::lock_guard<std::mutex> guard(g_receiversLock);
        for (auto& [thread, receiver] : Receivers()) {
            if (thread == QThread::currentThread())
                delete receiver;
            else
                receiver->deleteLater();
        }
        Receivers().clear();
    }
}

bool CThreadMsg::Post(uintptr_t wParam, intptr_t lParam)
{
    CThreadMsgReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_receiversLock);
        auto it = Receivers().find(m_thread);
        if (it == Receivers().end())
            return false;
        receiver = it->second;
    }
    auto* event = new CThreadMsgEvent(m_message, wParam, lParam);
    g_handOver.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(receiver, event);
    return true;
}

bool DispatchThreadMsg(QEvent* event)
{
    g_handOver.load(std::memory_order_acquire);
    if (!event || !g_dict || event->type() < QEvent::User)
        return false;
    CThreadMsg* target = nullptr;
    if (!g_dict->Lookup(int(event->type()), target) || !target)
        return false;
    auto* msg = dynamic_cast<CThreadMsgEvent*>(event);
    if (!msg)
        return false;
    target->OnMessage(msg->wParam, msg->lParam);
    return true;
}
