// The single-instance channel. A running top-level window with a class listens on a local socket in a
// folder of the user's own (mode 0700), named after its class and caption. A second start connects to
// it to find the window, to learn which of the running instance's windows is active, to send its main
// window a message and wait until the handler has returned, or to bring it to the front. Both ends check
// that the other end belongs to the same user.
//
// The protocol is one line per request and one per answer:
//   FIND <class> <caption>          -> OK <id> | NO        (class and caption as hex UTF-16 units)
//   FOREGROUND                      -> OK [<id> ...]        (the active window, then its owners up to the top)
//   SEND <id> <msg> <wparam> <lparam> -> OK <result> | NO
//   SETFOREGROUND <id> [<token>]    -> OK <0|1> | NO    (token: the asker's activation token, as hex bytes)
// Ids stand for the running instance's windows; the asking side holds a proxy handle for each. While a
// request's handler runs (a whole dialog, perhaps) the answer is preceded by WAIT lines, one a second, so
// the asker can tell a reader that is working from one that is stopped. A connection beyond the limit is
// answered BUSY and closed: the reader is there, the asker is to try again.
//
// Which process is the reader is decided by a lock on a file beside the socket, taken before the window
// exists (ClaimInstanceName): two starts at the same moment cannot both win it.
#include "platform/names.h"
#include "platform/instance.h"
#include "platform/claim.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/window.h"
#include <sys/file.h>

namespace {

constexpr size_t kMaxLine = 1024;       // an answer line (client side)
constexpr size_t kMaxRequest = 4096;    // a request line, with what is buffered after it
constexpr size_t kMaxConnections = 8;   // more than a few second starts at once is no real use
constexpr int kIdleMs = 2000;           // a connection that says nothing for this long is closed
constexpr int kKeepAliveMs = 1000;      // WAIT lines while a handler runs
constexpr int kSilenceMs = 5000;        // the asker gives up on a peer silent this long

// ---------------------------------------------------------------------------------------------------
// The socket folder and names

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0700;
}

// $XDG_RUNTIME_DIR/vellora when the runtime folder is the user's, else vellora-<uid> in the temp folder.
// Empty when the folder is missing (and not created) or is not private to the user.
std::string SocketFolder(bool create) {
    std::string folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
        !(st.st_mode & 022)) {
        folder = std::string(runtime) + "/vellora";
    } else {
        const char* temp = getenv("TMPDIR");
        folder = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/vellora-" + std::to_string(getuid());
    }
    if (create && mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::u16string FromWide(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// The socket's name, or with another prefix the name of a file beside it that belongs to the same window.
std::string SocketPath(const std::string& folder, const std::u16string& cls, const std::u16string& caption,
                       const char* prefix = "window") {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](char16_t unit) {
        hash ^= unit;
        hash *= 1099511628211ull;
    };
    for (char16_t u : cls) mix(u >= u'a' && u <= u'z' ? char16_t(u - 32) : u);   // class names ignore case
    mix(0);
    for (char16_t u : caption) mix(u);
    char name[48];
    snprintf(name, sizeof name, "/%s-%016llx", prefix, static_cast<unsigned long long>(hash));
    return folder + name;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) return false;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file that nobody listens on any more.
bool IsStaleSocket(const std::string& path, const sockaddr_un& addr) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    bool refused = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
    close(probe);
    return refused;
}

bool PeerIsUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

std::string ToHex(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t u : s) {
        snprintf(buf, sizeof buf, "%04x", unsigned(u));
        out += buf;
    }
    return out.empty() ? "-" : out;
}

bool FromHex(const std::string& hex, std::u16string* out) {
    out->clear();
    if (hex == "-") return true;
    if (hex.empty() || hex.size() % 4 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 4) {
        char* end = nullptr;
        std::string part = hex.substr(i, 4);
        unsigned long v = strtoul(part.c_str(), &end, 16);
        if (*end) return false;
        out->push_back(char16_t(v));
    }
    return true;
}

// A token as hex bytes: it travels as one word whatever it holds. Printable ASCII only comes back.
std::string BytesToHex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        snprintf(buf, sizeof buf, "%02x", unsigned(c));
        out += buf;
    }
    return out;
}

bool BytesFromHex(const std::string& hex, std::string* out) {
    out->clear();
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 512) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string part = hex.substr(i, 2);
        unsigned long v = strtoul(part.c_str(), &end, 16);
        if (*end || v < 0x21 || v > 0x7E) return false;
        out->push_back(char(v));
    }
    return true;
}

bool SameClass(const std::u16string& a, const std::u16string& b) { return SameNameIgnoringCase(a, b); }

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool ParseUnsigned(const std::string& s, unsigned long long* v) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    *v = strtoull(s.c_str(), &end, 10);
    return !*end && errno == 0;
}

bool ParseSigned(const std::string& s, long long* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *v = strtoll(s.c_str(), &end, 10);
    return !*end && errno == 0;
}

// Waits until fd is ready for `events`, for at most kSilenceMs. The end signals that arrive meanwhile go to
// their handlers at once: a start waiting here has no message loop to take them.
bool WaitReady(int fd, short events) {
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {PlatformSignalFd(), POLLIN, 0}};
        const int n = poll(p, p[1].fd >= 0 ? 2 : 1, kSilenceMs);
        if (n < 0 && errno != EINTR) return false;
        if (n < 0 || (p[1].fd >= 0 && (p[1].revents & POLLIN))) {
            PlatformDeliverSignals();
            continue;
        }
        return n > 0;
    }
}

bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(fd, POLLOUT)) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// An answer is written without waiting: a peer that does not read what it asked for is dropped rather
// than allowed to stop the program.
bool SendWithoutWaiting(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Server side

struct ServerRec {
    HWND window;
    std::u16string cls;
    std::u16string caption;
    int fd;
    std::string path;
    ino_t inode;
    QSocketNotifier* notifier;
};

struct ConnectionRec {
    int fd;
    ServerRec* server;   // none once the server stopped
    std::string input;
    QSocketNotifier* notifier;
    QTimer* idle;    // closes the connection when it has been quiet too long
    QTimer* alive;   // WAIT lines while a handler runs
    bool busy;       // a request is being handled (a handler may run nested loops)
    bool closed;
};

std::vector<ServerRec*> g_servers;
std::string g_lastToken;
std::vector<ConnectionRec*> g_connections;
std::vector<HWND> g_windowIds;   // id - 1 -> window of this process

uint32_t IdOfWindow(HWND w) {
    for (size_t i = 0; i < g_windowIds.size(); ++i)
        if (g_windowIds[i] == w) return uint32_t(i + 1);
    g_windowIds.push_back(w);
    return uint32_t(g_windowIds.size());
}

HWND WindowOfId(const std::string& word) {
    unsigned long long id = 0;
    if (!ParseUnsigned(word, &id) || id == 0 || id > g_windowIds.size()) return nullptr;
    return g_windowIds[size_t(id - 1)];
}

void FreeConnection(ConnectionRec* c) {
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->idle->stop();
    c->idle->deleteLater();
    c->alive->stop();
    c->alive->deleteLater();
    close(c->fd);
    for (size_t i = 0; i < g_connections.size(); ++i)
        if (g_connections[i] == c) g_connections.erase(g_connections.begin() + long(i));
    delete c;
}

// Only values cross between processes: a command with no control handle, the close message, a place
// as two 16-bit numbers, or this week's portion.
bool IsDeliverable(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == MsgOpenPlace) return wp <= 0xFFFF && lp >= 0 && lp <= 0xFFFF;
    if (msg == MsgOpenThisWeek) return wp == 0 && lp == 0;
    return (msg == WM_COMMAND && lp == 0) || msg == MsgCloseProgram;
}

std::string HandleRequest(ConnectionRec* c, const std::string& line) {
    std::vector<std::string> w = Words(line);
    ServerRec* server = c->server;
    if (w.empty() || !server) return "NO";
    if (w[0] == "FIND" && w.size() == 3) {
        std::u16string cls, caption;
        if (!FromHex(w[1], &cls) || !FromHex(w[2], &caption)) return "NO";
        if (!SameClass(cls, server->cls) || caption != server->caption) return "NO";
        return "OK " + std::to_string(IdOfWindow(server->window));
    }
    if (w[0] == "FOREGROUND" && w.size() == 1) {
        std::string answer = "OK";
        HWND f = GetForegroundWindow();
        if (f && !IsRemoteWindow(f) && IsWindow(f)) {
            for (int depth = 0; f && depth < 32; ++depth, f = GetParent(f)) {
                answer += ' ';
                answer += std::to_string(IdOfWindow(f));
            }
        }
        return answer;
    }
    if (w[0] == "SEND" && w.size() == 5) {
        HWND target = WindowOfId(w[1]);
        unsigned long long msg = 0, wp = 0;
        long long lp = 0;
        if (target != server->window || !IsWindow(target) || !ParseUnsigned(w[2], &msg) || msg > 0xFFFFFFFFull ||
            !ParseUnsigned(w[3], &wp) || !ParseSigned(w[4], &lp) || !IsDeliverable(UINT(msg), WPARAM(wp), LPARAM(lp)))
            return "NO";
        LRESULT result = SendMessageW(target, UINT(msg), WPARAM(wp), LPARAM(lp));
        return "OK " + std::to_string(static_cast<long long>(result));
    }
    if (w[0] == "SETFOREGROUND" && (w.size() == 2 || w.size() == 3)) {
        HWND target = WindowOfId(w[1]);
        std::string token;
        if (target != server->window || !IsWindow(target) || (w.size() == 3 && !BytesFromHex(w[2], &token)))
            return "NO";
        g_lastToken = token;
        return "OK " + std::to_string(PlatformActivate(target, token.c_str()) ? 1 : 0);
    }
    return "NO";
}

void OnReadable(ConnectionRec* c) {
    if (c->busy || c->closed) return;
    // While a handler runs (it may run a whole modal dialog), this connection is not read again; the
    // event loop, other connections and other servers carry on.
    c->busy = true;
    c->notifier->setEnabled(false);
    c->idle->stop();   // the time a handler takes is not the peer's silence
    bool ended = false;
    char buf[512];
    while (c->input.size() <= kMaxRequest) {
        ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n > 0) {
            c->input.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    size_t newline;
    c->alive->start(kKeepAliveMs);
    while (!c->closed && (newline = c->input.find('\n')) != std::string::npos) {
        std::string line = c->input.substr(0, newline);
        c->input.erase(0, newline + 1);
        std::string answer = HandleRequest(c, line) + "\n";
        if (!SendWithoutWaiting(c->fd, answer)) c->closed = true;
    }
    c->alive->stop();
    if (ended || c->input.size() > kMaxRequest) c->closed = true;
    c->busy = false;
    if (c->closed) {
        FreeConnection(c);
        return;
    }
    c->notifier->setEnabled(true);
    c->idle->start(kIdleMs);
}

void AcceptClients(ServerRec* server) {
    while (true) {
        int fd = accept4(server->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            if (errno == EMFILE || errno == ENFILE) {
                // No descriptor for the waiting peer: listen again a little later instead of spinning.
                server->notifier->setEnabled(false);
                QTimer::singleShot(500, server->notifier, [server] { server->notifier->setEnabled(true); });
            }
            return;
        }
        if (!PeerIsUser(fd)) {
            close(fd);
            continue;
        }
        if (g_connections.size() >= kMaxConnections) {
            // The reader is here but has its hands full: the asker tries again instead of starting another.
            SendWithoutWaiting(fd, "BUSY\n");
            close(fd);
            continue;
        }
        auto* c = new ConnectionRec{fd, server, {}, nullptr, new QTimer, new QTimer, false, false};
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(c->notifier, &QSocketNotifier::activated, [c] { OnReadable(c); });
        c->idle->setSingleShot(true);
        QObject::connect(c->idle, &QTimer::timeout, [c] {
            if (!c->busy) FreeConnection(c);
        });
        QObject::connect(c->alive, &QTimer::timeout, [c] {
            if (!c->closed && !SendWithoutWaiting(c->fd, "WAIT\n")) c->closed = true;
        });
        c->idle->start(kIdleMs);
        g_connections.push_back(c);
    }
}

// ---------------------------------------------------------------------------------------------------
// Client side

struct ProxyRec {
    bool used;
    int generation;
    uint32_t id;
    ProxyRec* parent;
};

constexpr int kProxyCount = 16;
ProxyRec g_proxies[kProxyCount];
int g_generation = 0;
int g_clientFd = -1;
std::string g_clientInput;
ChannelState g_lastChannelState = ChannelAbsent;
int g_nextProxy = 0;

HWND AsHandle(ProxyRec* p) { return reinterpret_cast<HWND>(p); }

ProxyRec* LiveProxy(HWND w) {
    if (!IsRemoteWindow(w)) return nullptr;
    auto* p = reinterpret_cast<ProxyRec*>(w);
    return p->used && p->generation == g_generation && g_clientFd >= 0 ? p : nullptr;
}

ProxyRec* ProxyOfId(uint32_t id) {
    for (ProxyRec& p : g_proxies)
        if (p.used && p.generation == g_generation && p.id == id) return &p;
    ProxyRec* p = &g_proxies[g_nextProxy];
    g_nextProxy = (g_nextProxy + 1) % kProxyCount;
    *p = ProxyRec{true, g_generation, id, nullptr};
    return p;
}

void Disconnect() {
    if (g_clientFd >= 0) close(g_clientFd);
    g_clientFd = -1;
    g_clientInput.clear();
    ++g_generation;
}

// The next line from the peer, waiting while it says WAIT; false (and disconnected) when the peer closed,
// said BUSY or was silent for kSilenceMs.
bool ReadAnswerLine(std::string* line) {
    for (;;) {
        const size_t newline = g_clientInput.find('\n');
        if (newline != std::string::npos) {
            *line = g_clientInput.substr(0, newline);
            g_clientInput.erase(0, newline + 1);
            if (*line == "WAIT") continue;
            if (*line != "BUSY") return true;
            g_lastChannelState = ChannelBusy;
            Disconnect();
            return false;
        }
        char buf[256];
        ssize_t n = recv(g_clientFd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitReady(g_clientFd, POLLIN)) continue;
            g_lastChannelState = ChannelSilent;
            Disconnect();
            return false;
        }
        if (n <= 0 || g_clientInput.size() > kMaxLine) {
            g_lastChannelState = ChannelClosed;
            Disconnect();
            return false;
        }
        g_clientInput.append(buf, size_t(n));
    }
}

// Sends one request and waits for its answer: as long as the peer works on it, never past a silence.
bool Ask(const std::string& request, std::vector<std::string>* answer) {
    if (g_clientFd < 0 || !SendAll(g_clientFd, request + "\n")) {
        g_lastChannelState = ChannelSilent;
        Disconnect();
        return false;
    }
    std::string line;
    if (!ReadAnswerLine(&line)) return false;
    g_lastChannelState = ChannelAnswered;
    *answer = Words(line);
    if (answer->empty() || (*answer)[0] != "OK") return false;
    answer->erase(answer->begin());
    return true;
}

}   // namespace

void InstanceServerStart(HWND window, LPCWSTR className, LPCWSTR caption) {
    std::u16string cls = FromWide(className), text = FromWide(caption);
    if (!window || cls.empty()) return;
    std::string folder = SocketFolder(true);
    if (folder.empty()) return;
    std::string path = SocketPath(folder, cls, text);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket left by an instance that ended without cleaning up is replaced; a live one is not.
        bool stale = errno == EADDRINUSE && IsStaleSocket(path, addr);
        if (!stale || unlink(path.c_str()) != 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return;
        }
    }
    struct stat st {};
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0 || stat(path.c_str(), &st) != 0) {
        close(fd);
        return;
    }
    auto* server = new ServerRec{window, cls, text, fd, path, st.st_ino, nullptr};
    server->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(server->notifier, &QSocketNotifier::activated, [server] { AcceptClients(server); });
    g_servers.push_back(server);
}

void InstanceServerStop(HWND window) {
    for (size_t i = 0; i < g_servers.size();) {
        ServerRec* server = g_servers[i];
        if (server->window != window) {
            ++i;
            continue;
        }
        g_servers.erase(g_servers.begin() + long(i));
        server->notifier->setEnabled(false);
        server->notifier->deleteLater();
        struct stat st {};
        if (stat(server->path.c_str(), &st) == 0 && st.st_ino == server->inode) unlink(server->path.c_str());
        close(server->fd);
        // A connection whose request is being handled answers it first and closes afterwards.
        std::vector<ConnectionRec*> connections = g_connections;
        for (ConnectionRec* c : connections) {
            if (c->server != server) continue;
            c->server = nullptr;
            c->closed = true;
            if (!c->busy) FreeConnection(c);
        }
        delete server;
    }
    for (HWND& w : g_windowIds)
        if (w == window) w = nullptr;
}

namespace {

struct ClaimRec {
    std::string path;
    int fd;
};
std::vector<ClaimRec> g_claims;
std::string g_claimFailure;

}   // namespace

InstanceClaim ClaimInstanceName(LPCWSTR className, LPCWSTR caption) {
    g_claimFailure.clear();
    std::u16string cls = FromWide(className), text = FromWide(caption);
    std::string folder = SocketFolder(true);
    if (cls.empty() || folder.empty()) {
        g_claimFailure = "no private runtime folder";
        return ClaimUnavailable;
    }
    const std::string path = SocketPath(folder, cls, text, "claim");
    for (const ClaimRec& claim : g_claims)
        if (claim.path == path) return ClaimTaken;   // this process is the one already
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        g_claimFailure = path + ": " + strerror(errno);
        return ClaimUnavailable;
    }
    // The lock goes with the process: one that ends in any way leaves the name free.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        if (!held) g_claimFailure = path + ": " + strerror(errno);
        close(fd);
        return held ? ClaimHeldElsewhere : ClaimUnavailable;
    }
    g_claims.push_back(ClaimRec{path, fd});
    return ClaimTaken;
}

const char* ClaimFailure() { return g_claimFailure.c_str(); }

void ReleaseInstanceNames() {
    for (const ClaimRec& claim : g_claims) close(claim.fd);   // the file stays: removing it would race a taker
    g_claims.clear();
}

ChannelState RemoteChannelState() { return g_lastChannelState; }

const char* PrivateRuntimeFolder() {
    static std::string folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
        !(st.st_mode & 077)) {
        folder = runtime;
    } else {
        folder = SocketFolder(true);
    }
    return folder.c_str();
}
const std::string& PlatformLastActivationToken() { return g_lastToken; }

bool IsRemoteWindow(HWND w) {
    auto* p = reinterpret_cast<ProxyRec*>(w);
    return p >= &g_proxies[0] && p < &g_proxies[kProxyCount];
}

HWND RemoteFindWindow(LPCWSTR className, LPCWSTR caption) {
    std::u16string cls = FromWide(className), text = FromWide(caption);
    // This process's own window is found without asking anyone.
    for (ServerRec* server : g_servers) {
        if (SameClass(server->cls, cls) && server->caption == text) {
            g_lastChannelState = ChannelAnswered;
            return server->window;
        }
    }
    Disconnect();
    std::string folder = SocketFolder(false);
    sockaddr_un addr;
    if (cls.empty() || folder.empty() || !FillAddress(SocketPath(folder, cls, text), &addr)) return nullptr;
    g_lastChannelState = ChannelAbsent;
    // Not blocking: a connect to a reader whose queue is full fails at once instead of waiting for it.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsUser(fd)) {
        if (errno == EAGAIN) g_lastChannelState = ChannelSilent;   // it takes no connections: stopped or swamped
        close(fd);
        return nullptr;
    }
    g_clientFd = fd;
    std::vector<std::string> answer;
    unsigned long long id = 0;
    if (!Ask("FIND " + ToHex(cls) + " " + ToHex(text), &answer) || answer.size() != 1 ||
        !ParseUnsigned(answer[0], &id) || id == 0 || id > 0xFFFFFFFFull) {
        Disconnect();
        return nullptr;
    }
    return AsHandle(ProxyOfId(uint32_t(id)));
}

HWND RemoteForegroundWindow() {
    std::vector<std::string> answer;
    if (g_clientFd < 0 || !Ask("FOREGROUND", &answer)) return nullptr;
    ProxyRec* first = nullptr;
    ProxyRec* below = nullptr;
    for (const std::string& word : answer) {
        unsigned long long id = 0;
        if (!ParseUnsigned(word, &id) || id == 0 || id > 0xFFFFFFFFull) return nullptr;
        ProxyRec* p = ProxyOfId(uint32_t(id));
        p->parent = nullptr;
        if (below) below->parent = p;
        if (!first) first = p;
        below = p;
    }
    return first ? AsHandle(first) : nullptr;
}

HWND RemoteParent(HWND proxy) {
    ProxyRec* p = LiveProxy(proxy);
    return p && p->parent ? AsHandle(p->parent) : nullptr;
}

LRESULT RemoteSendMessage(HWND proxy, UINT msg, WPARAM wp, LPARAM lp) {
    ProxyRec* p = LiveProxy(proxy);
    std::vector<std::string> answer;
    long long result = 0;
    if (!p ||
        !Ask("SEND " + std::to_string(p->id) + " " + std::to_string(msg) + " " + std::to_string(wp) + " " +
                 std::to_string(static_cast<long long>(lp)),
             &answer) ||
        answer.size() != 1 || !ParseSigned(answer[0], &result))
        return 0;
    return LRESULT(result);
}

BOOL RemoteSetForeground(HWND proxy) {
    ProxyRec* p = LiveProxy(proxy);
    std::vector<std::string> answer;
    // The token this start was given lets the running instance's window come to the front on Wayland.
    std::string request = p ? "SETFOREGROUND " + std::to_string(p->id) : std::string();
    const char* token = getenv("XDG_ACTIVATION_TOKEN");
    std::string hex = token ? BytesToHex(token) : std::string();
    std::string back;
    if (!hex.empty() && BytesFromHex(hex, &back)) request += " " + hex;
    if (!p || !Ask(request, &answer)) return FALSE;
    return answer.size() == 1 && answer[0] == "1" ? TRUE : FALSE;
}

void InstallInstanceChannel() {
    static const WindowChannel channel{InstanceServerStart,    InstanceServerStop, RemoteFindWindow,
                                       RemoteForegroundWindow, IsRemoteWindow,     RemoteSendMessage,
                                       RemoteSetForeground,    RemoteParent};
    PlatformSetWindowChannel(&channel);
}
