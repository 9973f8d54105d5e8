/*
 * Finds joysticks among the event devices and turns their records into panel inputs, with axis
 * values thinned out to one per period. Open hangs a notifier on each device it accepts; when data
 * arrives, ReadDevice drains the descriptor and hands the records to Feed, which decodes them and
 * either broadcasts the input or holds an axis value back. A single-shot timer shared by all
 * devices then runs FlushPending, which sends what is due and rearms for the rest. Times given to
 * Feed and FlushPending must come from one clock, as they are compared with each other.
 */
#include "panels/ui/JoystickReader.h"

#include <QDir>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

namespace {

// Joystick buttons start at BTN_JOYSTICK, gamepad buttons end at BTN_THUMBR.
constexpr uint16_t kFirstButton = BTN_JOYSTICK;
constexpr uint16_t kLastButton = BTN_THUMBR;

// Touchpads and tablets have an x axis too, but their touch and tool codes lie above BTN_THUMBR
// and mouse buttons lie below BTN_JOYSTICK, so asking for a button in between tells them apart.
bool IsJoystick(libevdev* dev)
{
    if (!libevdev_has_event_code(dev, EV_ABS, ABS_X))
        return false;
    for (unsigned code = kFirstButton; code <= kLastButton; ++code)
        if (libevdev_has_event_code(dev, EV_KEY, code))
            return true;
    return false;
}

// "event12" -> 12; -1 for other names.
int EventNumber(const QString& name)
{
    if (!name.startsWith(QLatin1String("event")))
        return -1;
    bool ok = false;
    const int n = name.mid(5).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

struct CJoystickReader::SDevice {
    ~SDevice()
    {
        // The notifier must go before its descriptor is closed, and libevdev_free leaves the
        // descriptor open, so it is closed here. A fed device has none of the three.
        notifier.reset();
        if (dev)
            libevdev_free(dev);
        if (fd >= 0)
            ::close(fd);
    }
    std::string path;
    int fd = -1;
    libevdev* dev = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    SJoystickDevice decode;
    // Per axis: when a value last went out, and the value held back since (-1: none).
    int64_t lastPass[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    int32_t pending[3] = {-1, -1, -1};
};

CJoystickReader::CJoystickReader(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    m_clock.start();
    m_flush.setSingleShot(true);
    connect(&m_flush, &QTimer::timeout, this, [this] { FlushPending(m_clock.elapsed()); });
}

CJoystickReader::~CJoystickReader()
{
    if (IJoystickDevices::GetInstalled() == this)
        IJoystickDevices::Install(nullptr);
    Close();
}

bool CJoystickReader::Open(int pollingPeriod)
{
    Close();
    m_period = std::max(0, pollingPeriod);
    QDir dir(m_folder);
    std::vector<std::pair<int, QString>> candidates;
    for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (int n = EventNumber(name); n >= 0)
            candidates.emplace_back(n, dir.filePath(name));
    // Sorted by number, as names alone would put event10 before event2.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [number, path] : candidates) {
        if (m_devices.size() == 2)
            break;
        // A candidate refused below is destroyed by its owner, which frees and closes whatever it
        // had opened.
        auto device = std::make_unique<SDevice>();
        device->path = path.toStdString();
        device->fd = ::open(device->path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Devices we may not read are someone else's: skipped without a word, as a missing
        // joystick leaves the inputs silent.
        if (device->fd < 0 || libevdev_new_from_fd(device->fd, &device->dev) < 0 || !IsJoystick(device->dev))
            continue;
        SJoystickDevice& d = device->decode;
        d.joystick = int(m_devices.size());
        for (int axis = 0; axis < 3; ++axis)
            if (const input_absinfo* info = libevdev_get_abs_info(device->dev, ABS_X + axis)) {
                d.axisMin[axis] = info->minimum;
                d.axisMax[axis] = info->maximum;
            }
        int found = 0;
        for (unsigned code = kFirstButton; code <= kLastButton && found < 4; ++code)
            if (libevdev_has_event_code(device->dev, EV_KEY, code))
                d.buttons[found++] = uint16_t(code);
        // This pointer stays valid when m_devices grows, since the vector moves the owners and not
        // the devices; the notifier using it dies with its device.
        SDevice* raw = device.get();
        device->notifier = std::make_unique<QSocketNotifier>(device->fd, QSocketNotifier::Read);
        connect(device->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { ReadDevice(*raw); });
        m_devices.push_back(std::move(device));
    }
    return !m_devices.empty();
}

void CJoystickReader::Close()
{
    m_flush.stop();
    m_devices.clear();
}

int CJoystickReader::AddFedDevice(const SJoystickDevice& description)
{
    auto device = std::make_unique<SDevice>();
    device->decode = description;
    device->decode.joystick = int(m_devices.size());
    m_devices.push_back(std::move(device));
    return m_devices.back()->decode.joystick;
}

std::string CJoystickReader::GetDevicePath(int joystick) const
{
    return joystick >= 0 && joystick < int(m_devices.size()) ? m_devices[joystick]->path : std::string();
}

void CJoystickReader::ReadDevice(SDevice& device)
{
    const int joystick = device.decode.joystick;
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event ev;
        const int rc = libevdev_next_event(device.dev, flag, &ev);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: the records that follow bring the device's state again.
            flag = LIBEVDEV_READ_FLAG_SYNC;
        } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
        } else if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
            // While syncing, -EAGAIN marks the end of the replayed state, not an empty queue, so
            // normal reading goes on. In normal mode it ends the loop.
            flag = LIBEVDEV_READ_FLAG_NORMAL;
            continue;
        } else {
            // Unplugged or broken: stop watching it; its inputs keep their last values.
            if (rc != -EAGAIN)
                device.notifier->setEnabled(false);
            return;
        }
        Feed(joystick, ev.type, ev.code, ev.value, m_clock.elapsed());
    }
}

void CJoystickReader::Feed(int joystick, uint16_t type, uint16_t code, int32_t value, int64_t now)
{
    if (joystick < 0 || joystick >= int(m_devices.size()))
        return;
    SDevice& device = *m_devices[joystick];
    int input = 0;
    int32_t inputValue = 0;
    if (!DecodeJoystickEvent(device.decode, type, code, value, &input, &inputValue))
        return;
    const int axis = type == EV_ABS ? code - ABS_X : -1;
    if (axis >= 0 && m_period > 0) {
        // With a period of 50 and the last value sent at 1000, a value at 1020 is due at 1050: it
        // is held and a flush asked for in 30 ms, and one at 1030 replaces it. An axis's first
        // value goes out at once.
        const int64_t due = device.lastPass[axis] == INT64_MIN ? now : device.lastPass[axis] + m_period;
        if (now < due) {
            device.pending[axis] = inputValue;
            ScheduleFlush(due - now);
            return;
        }
        device.lastPass[axis] = now;
        // A newer value drops the held one, or the flush would send the older value after it.
        device.pending[axis] = -1;
    }
    BroadcastJoystickInput(input, inputValue);
}

void CJoystickReader::FlushPending(int64_t now)
{
    int64_t next = INT64_MAX;
    for (auto& device : m_devices)
        for (int axis = 0; axis < 3; ++axis) {
            // A negative number marks nothing held, so decoded axis values must not be negative.
            if (device->pending[axis] < 0)
                continue;
            const int64_t due = device->lastPass[axis] + m_period;
            if (now < due) {
                next = std::min(next, due - now);
                continue;
            }
            device->lastPass[axis] = now;
            const int32_t value = device->pending[axis];
            device->pending[axis] = -1;
            // Each joystick takes seven input numbers, its axes first: axis 2 of joystick 1 is
            // input 9.
            BroadcastJoystickInput(device->decode.joystick * 7 + axis, value);
        }
    if (next != INT64_MAX)
        ScheduleFlush(next);
}

void CJoystickReader::ScheduleFlush(int64_t delay)
{
    // One timer serves all axes, so a running one is restarted only for an earlier moment;
    // FlushPending rearms it for what is due later.
    if (!m_flush.isActive() || m_flush.remainingTime() > delay)
        m_flush.start(int(std::max<int64_t>(delay, 0)));
}
