/*
 * Process and socket helpers for the single-instance tests. StartVellora forks and execs the
 * reader with its environment and output redirected, WaitStatus polls for its end within a time
 * limit, and KillAndReap ends it for good. ConnectChannel opens the Unix socket that the running
 * reader keeps in its runtime folder. AskChannel sends one request line and reads the answer
 * through ReadChannelLine, which reads byte by byte under one deadline for the whole line;
 * MainWindowId is a FIND request made through AskChannel.
 */
#include "one_reader_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support.h"

pid_t StartVellora(const std::vector<std::string>& args, const std::string& reg, const std::string& dir,
                   const std::string& outPath, const std::vector<std::string>& env) {
    pid_t pid = fork();
    // Only the child gets here, so setting the environment leaves the test process's own
    // untouched; the env entries are applied last, so they can replace the offscreen platform.
    if (pid == 0) {
        setenv("VELLORA_REGISTRY", reg.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("TMPDIR", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            // Each entry is split at its first '=', so a value may itself hold '='.
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Standard output and error both go to the one file; O_CLOEXEC covers only the opened
        // descriptor, while the copies on 1 and 2 stay open across exec.
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(VELLORA_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELLORA_EXE, argv.data());
        // Reached only when execv fails; _exit skips the atexit handlers the child took over from
        // the parent.
        _exit(127);
    }
    return pid;
}

int WaitStatus(pid_t pid, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    do {
        // WNOHANG returns at once, and the loop checks again every 20 ms, so a 100 ms limit makes
        // about five checks.
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return -1;
}

void KillAndReap(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // SIGCONT follows for a process that is stopped; the blocking waitpid then reaps it so no
    // zombie stays.
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
}

int ConnectChannel(const std::string& dir) {
    std::vector<std::string> sockets = FilesIn(dir + "/vellora", "window-");
    // Exactly one entry whose name holds "window-" must be present; none or several give -1.
    if (sockets.size() != 1) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s/vellora/%s", dir.c_str(), sockets[0].c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadChannelLine(int fd, int ms, bool skipWait) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The time left shrinks with every byte read, so `ms` bounds the whole line rather than
        // each byte; a timeout or a poll error gives "".
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
        char c;
        // A closed peer (recv returns 0) or an error also gives "", and any partial line is
        // dropped.
        if (recv(fd, &c, 1, 0) != 1) return "";
        if (c != '\n') {
            line += c;
            continue;
        }
        if (skipWait && line == "WAIT") {
            line.clear();
            continue;
        }
        return line;
    }
}

std::string AskChannel(int fd, const std::string& request, int ms) {
    const std::string line = request + "\n";
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process; a short send
    // counts as a failure.
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) return "";
    return ReadChannelLine(fd, ms);
}

std::string MainWindowId(int fd) {
    // "Vellora" as hex UTF-16 units, for both the class and the caption.
    const std::string name = "00560065006c006c006f00720061";
    const std::string answer = AskChannel(fd, "FIND " + name + " " + name);
    // Only an answer that begins with "OK " counts, and the id is what follows it, so "OK 42"
    // gives "42".
    return answer.rfind("OK ", 0) == 0 ? answer.substr(3) : "";
}
