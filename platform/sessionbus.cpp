// Whether the session bus answers, asked once before anything of the window system's code connects to
// it. Qt connects on the calling thread and waits without a bound (the connection, its handshake and
// the first call), so a bus daemon that is stopped, or a socket nobody serves, would hold the start and
// the end signals for ever. Here the handshake and the first call are made by hand on a socket that
// never blocks, with a deadline; a bus that does not answer by then counts as none for this run.
#include "platform/sessionbus.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBusAnswerMs = 500;   // a local daemon answers in a few milliseconds
constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits for the socket to be ready for `events` until the deadline.
bool WaitFor(int fd, short events, int64_t deadline) {
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, int(left));
        if (n > 0) return (p.revents & events) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool SendAll(int fd, const void* data, size_t size, int64_t deadline) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until `done` says what has come is enough, or the deadline.
template <typename Done>
bool ReceiveUntil(int fd, std::string* got, int64_t deadline, Done done) {
    char buffer[256];
    while (!done(*got)) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
        if (n > 0) got->append(buffer, size_t(n));
    }
    return true;
}

// The bus daemon's Hello, the first call every connection makes (little-endian, no body).
std::vector<uint8_t> HelloMessage() {
    std::vector<uint8_t> m = {'l', 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};   // method call, serial 1
    auto pad = [&](size_t to) {
        while (m.size() % to) m.push_back(0);
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) m.push_back(uint8_t(v >> (8 * i)));
    };
    auto field = [&](uint8_t code, char type, const char* value) {
        pad(8);
        m.insert(m.end(), {code, 1, uint8_t(type), 0});
        u32(uint32_t(strlen(value)));
        m.insert(m.end(), value, value + strlen(value) + 1);
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    field(6, 's', "org.freedesktop.DBus");
    const uint32_t fieldsLength = uint32_t(m.size() - 16);
    for (int i = 0; i < 4; ++i) m[12 + size_t(i)] = uint8_t(fieldsLength >> (8 * i));
    pad(8);
    return m;
}

// The handshake and Hello on a connected socket: true when the daemon answered both in time.
bool Answers(int fd, int64_t deadline) {
    std::string uid = std::to_string(getuid()), hex;
    for (unsigned char c : uid) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
    std::string got;
    if (!SendAll(fd, auth.data(), auth.size(), deadline) ||
        !ReceiveUntil(fd, &got, deadline, [](const std::string& s) { return s.find("\r\n") != std::string::npos; }) ||
        got.compare(0, 3, "OK ") != 0)
        return false;
    const std::vector<uint8_t> hello = HelloMessage();
    if (!SendAll(fd, "BEGIN\r\n", 7, deadline) || !SendAll(fd, hello.data(), hello.size(), deadline)) return false;
    got.clear();
    // Any message back (the reply, or an error) shows the daemon at work.
    return ReceiveUntil(fd, &got, deadline, [](const std::string& s) { return s.size() >= 16; }) &&
           (got[0] == 'l' || got[0] == 'B');
}

// The percent escapes of an address value undone.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            out += char(strtol(value.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

enum class Probe { Unknown, Unreachable, Answers, Silent };

// One address of the list: "unix:path=..." or "unix:abstract=..."; other transports are not judged.
Probe ProbeAddress(const std::string& address, int64_t deadline) {
    if (address.compare(0, 5, "unix:") != 0) return Probe::Unknown;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    socklen_t length = 0;
    size_t at = 5;
    bool found = false;
    while (at < address.size()) {
        const size_t comma = std::min(address.find(',', at), address.size());
        const std::string pair = address.substr(at, comma - at);
        const bool abstract = pair.compare(0, 9, "abstract=") == 0;
        if (abstract || pair.compare(0, 5, "path=") == 0) {
            const std::string name = Unescape(pair.substr(abstract ? 9 : 5));
            if (name.size() + 1 >= sizeof sa.sun_path) return Probe::Unreachable;
            memcpy(sa.sun_path + (abstract ? 1 : 0), name.data(), name.size());
            length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
            found = true;
        }
        at = comma + 1;
    }
    if (!found) return Probe::Unknown;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Probe::Unknown;
    Probe result = Probe::Unreachable;
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&sa), length);
    if (rc != 0 && (errno == EAGAIN || errno == EINPROGRESS)) {   // a full backlog: nobody accepts
        result = Probe::Silent;
    } else if (rc == 0) {
        result = Answers(fd, deadline) ? Probe::Answers : Probe::Silent;
    }
    close(fd);
    return result;
}

}   // namespace

bool SessionBusAnswers() {
    const char* value = getenv(kAddressVariable);
    std::string list;
    if (value) {
        list = value;
    } else if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // Where the bus library looks when no address is given.
        const std::string path = std::string(runtime) + "/bus";
        if (access(path.c_str(), F_OK) != 0) return true;
        list = "unix:path=" + path;
    } else {
        return true;
    }
    const int64_t deadline = NowMs() + kBusAnswerMs;
    // As the bus library does: the first address that can be reached is the bus.
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(';', at), list.size());
        switch (ProbeAddress(list.substr(at, end - at), deadline)) {
        case Probe::Unknown:
        case Probe::Answers: return true;
        case Probe::Silent: return false;
        case Probe::Unreachable: break;
        }
        at = end + 1;
    }
    return true;
}

void IgnoreSilentSessionBus() {
    if (SessionBusAnswers()) return;
    setenv(kAddressVariable, "disabled:", 1);
    fputs("vellora: the session bus does not answer; going on without it (the desktop's colours, screen readers)\n",
          stderr);
}
