// What the single-instance tests share: the real reader started in the background, a hand-written client
// on its instance channel, and bounded waits for processes.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

// Starts the reader program (vellora) with the arguments, its registry and runtime folder given, its
// standard output and error both going to outPath. Offscreen unless env (NAME=value) says otherwise.
pid_t StartVellora(const std::vector<std::string>& args, const std::string& reg, const std::string& dir,
                   const std::string& outPath, const std::vector<std::string>& env = {});
// Waits at most ms for the process to end: its wait status, or -1 while it still runs.
int WaitStatus(pid_t pid, int ms);
// Ends a process that may be stopped, and reaps it.
void KillAndReap(pid_t pid);

// A connection to the running reader's channel socket in dir/vellora; -1 when there is none.
int ConnectChannel(const std::string& dir);
// The next line the peer sends within ms ("" on silence or close); with skipWait, WAIT lines are passed over.
std::string ReadChannelLine(int fd, int ms, bool skipWait = true);
// Sends one request line and returns the answer line (WAIT lines passed over).
std::string AskChannel(int fd, const std::string& request, int ms = 5000);
// The running reader's main window id, asked with FIND, or "".
std::string MainWindowId(int fd);
