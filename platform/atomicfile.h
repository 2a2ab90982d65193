// One file read without blocking and replaced whole and atomically (temporary file in its own folder,
// fsync, rename, fsync of the folder), under an advisory lock on <file>.lock beside it.
#pragma once
#include <sys/stat.h>

#include <ctime>
#include <string>

// What identifies one version of the file: a replace makes a new inode, an edit in place a new size or time.
struct FileVersion {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
};

enum class ReadResult { Missing, Read, Refused };

std::string FolderOf(const std::string& path);
// Creates each missing folder of `dir` with mode 0700.
void MakeFolders(const std::string& dir);
// Which file a path names: its link chain followed to the end, also when the end does not exist yet.
bool ResolveTarget(const std::string& configured, std::string* target, std::string* reason);
bool SameVersion(const FileVersion& a, const FileVersion& b);
FileVersion CurrentVersion(const std::string& target);
// Reads the file (at most 1 MiB) without blocking or following a link at its end.
ReadResult ReadChecked(const std::string& target, std::string* out, FileVersion* version, std::string* reason);
// Writes `text` as the file's whole new content with mode 0600, in one rename.
bool ReplaceFile(const std::string& target, const std::string& text, FileVersion* written, std::string* reason);
// Keeps `content` as <target>.damaged-<time>, never over an earlier copy; the copy's name, or empty.
std::string KeepDamagedCopy(const std::string& target, const std::string& content);
// Removes temporary files left over from a writer that died; only under the lock.
void RemoveStaleTemps(const std::string& path);
// Takes the lock, waiting a bounded time; UnlockFile releases it.
bool LockFile(const std::string& target, int* fd, std::string* reason);
void UnlockFile(int fd);
