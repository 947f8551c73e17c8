#include "platform/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kInUse = "another program is using it";

bool SetLine(int descriptor)
{
    termios line{};
    if (tcgetattr(descriptor, &line) != 0)
        return false;
    cfmakeraw(&line);
    cfsetispeed(&line, B115200);
    cfsetospeed(&line, B115200);
    line.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return tcsetattr(descriptor, TCSANOW, &line) == 0;
}

// Boards reset or wake on these lines. A pseudo-terminal has neither, so a refusal is no reason to fail.
void RaiseModemLines(int descriptor)
{
    int bits = TIOCM_DTR;
    ioctl(descriptor, TIOCMBIS, &bits);
    bits = TIOCM_RTS;
    ioctl(descriptor, TIOCMBIS, &bits);
}

// A USB adapter that was unplugged, or a pseudo-terminal whose other side closed.
bool HungUp(int descriptor)
{
    pollfd line{.fd = descriptor, .events = POLLIN};
    return poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// "ttyACM10" sorts after "ttyACM2".
bool NaturalLess(const std::string& a, const std::string& b)
{
    const auto split = [](const std::string& name) {
        const size_t digits = name.find_last_not_of("0123456789") + 1;
        return std::pair(name.substr(0, digits), digits < name.size() ? std::stoul(name.substr(digits)) : 0ul);
    };
    return split(a) < split(b);
}

} // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& path, std::string& why)
{
    const int descriptor = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        why = errno == EBUSY ? kInUse : std::strerror(errno); // a line held in exclusive mode
        return nullptr;
    }
    // Terminal programs lock the port, and so do we. The lock holds even against a program run by root, which the
    // exclusive mode of the line does not.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        why = errno == EWOULDBLOCK ? kInUse : std::strerror(errno);
        close(descriptor);
        return nullptr;
    }
    if (ioctl(descriptor, TIOCEXCL) != 0 || !SetLine(descriptor)) {
        why = errno == EBUSY ? kInUse : std::strerror(errno);
        close(descriptor);
        return nullptr;
    }
    RaiseModemLines(descriptor);
    return std::unique_ptr<SerialPort>(new SerialPort(descriptor));
}

SerialPort::~SerialPort()
{
    ioctl(descriptor_, TIOCNXCL);
    close(descriptor_);
}

size_t SerialPort::Write(std::string_view bytes)
{
    const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno != EAGAIN && errno != EINTR)
        alive_ = false;
    return count > 0 ? static_cast<size_t>(count) : 0;
}

std::string SerialPort::Read(size_t limit)
{
    std::string bytes(limit, '\0');
    const ssize_t count = read(descriptor_, bytes.data(), limit);
    if (count < 0 && errno != EAGAIN && errno != EINTR)
        alive_ = false;
    else if (count == 0)
        alive_ = !HungUp(descriptor_); // with no bytes asked to wait for, an empty read also ends a line that is gone
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return bytes;
}

size_t SerialPort::Waiting() const
{
    int count = 0;
    return ioctl(descriptor_, FIONREAD, &count) == 0 && count > 0 ? static_cast<size_t>(count) : 0;
}

std::vector<std::string> ListSerialPorts()
{
    // The device names that a USB serial adapter or a board's own USB port gets, in the order they are offered.
    static constexpr std::string_view kKinds[] = {"ttyACM", "ttyUSB"};
    std::vector<std::string> found[std::size(kKinds)];
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
            if (name.starts_with(kKinds[kind]) && name.size() > kKinds[kind].size())
                found[kind].push_back(name);
        }
    }
    std::vector<std::string> ports;
    for (std::vector<std::string>& names : found) {
        std::ranges::sort(names, NaturalLess);
        for (const std::string& name : names)
            ports.push_back("/dev/" + name);
    }
    return ports;
}

} // namespace platform
