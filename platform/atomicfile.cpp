// One file read without blocking and replaced whole and atomically, under an advisory lock beside it.
#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr off_t kMaxFileBytes = 1 << 20;   // larger is not a settings file of this program
constexpr int kLockWaitMs = 5000;          // a lock held longer than this is not a save in progress

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string Reason(int err) { return strerror(err); }

FileVersion VersionOf(const struct stat& st) { return FileVersion{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Appended in steps: GCC 12 at -O3 warns (-Wrestrict) of a copy that cannot happen in "." + name.
std::string TempPrefix(const std::string& path) {
    std::string prefix = ".";
    prefix += BaseName(path);
    prefix += ".tmp-";
    return prefix;
}

}   // namespace

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates each missing folder of `dir` with mode 0700.
void MakeFolders(const std::string& dir) {
    for (size_t k = 1; k <= dir.size(); ++k) {
        if (k == dir.size() || dir[k] == '/') {
            std::string prefix = dir.substr(0, k);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

// Which file a path names: its link chain followed to the end, also when the end does not exist yet
// (a link that dangles names the file it will create). The folder is made canonical when it exists, so
// every link to one file locks and replaces it under the same names.
bool ResolveTarget(const std::string& configured, std::string* target, std::string* reason) {
    std::string p = configured;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) {
            *reason = Reason(ELOOP);
            return false;
        }
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
        if (n <= 0 || size_t(n) >= buf.size()) {
            *reason = Reason(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string link(buf.data(), size_t(n));
        p = link[0] == '/' ? link : FolderOf(p) + "/" + link;
    }
    char* folder = realpath(FolderOf(p).c_str(), nullptr);
    if (folder) {
        std::string f = folder;
        free(folder);
        p = (f == "/" ? "" : f) + "/" + BaseName(p);
    }
    *target = p;
    return true;
}

bool SameVersion(const FileVersion& a, const FileVersion& b) {
    if (a.exists != b.exists) return false;
    return !a.exists || (a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
                         a.mtime.tv_nsec == b.mtime.tv_nsec);
}

FileVersion CurrentVersion(const std::string& target) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return FileVersion{};
    FileVersion v = VersionOf(st);
    if (!S_ISREG(st.st_mode)) v.size = -1;   // never the version that was read
    return v;
}

// Reads the file without ever blocking or following a link at its end: a FIFO, a device, a folder or a
// file over the limit is refused before a byte of it is read.
ReadResult ReadChecked(const std::string& target, std::string* out, FileVersion* version, std::string* reason) {
    out->clear();
    *version = FileVersion{};
    int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;   // no such file, nothing to keep
        *reason = Reason(errno);
        return ReadResult::Refused;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (fstat(fd, &st) != 0) {
        *reason = Reason(errno);
        result = ReadResult::Refused;
    } else if (!S_ISREG(st.st_mode)) {
        *reason = "it is not a regular file";
        result = ReadResult::Refused;
    } else if (st.st_size > kMaxFileBytes) {
        *reason = "it is larger than 1 MiB";
        result = ReadResult::Refused;
    }
    char buf[16384];
    while (result == ReadResult::Read) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = Reason(errno);
            result = ReadResult::Refused;
        } else if (n == 0) {
            break;
        } else if (out->size() + size_t(n) > size_t(kMaxFileBytes)) {
            *reason = "it is larger than 1 MiB";   // it grew while it was read
            result = ReadResult::Refused;
        } else {
            out->append(buf, size_t(n));
        }
    }
    close(fd);
    if (result == ReadResult::Read) *version = VersionOf(st);
    else out->clear();
    return result;
}

// Writers hold the lock while their temporary file exists, so under the lock any such file is left
// over from a writer that died.
void RemoveStaleTemps(const std::string& path) {
    std::string dir = FolderOf(path), prefix = TempPrefix(path);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) unlink((dir + "/" + e->d_name).c_str());
    }
    closedir(d);
}

bool ReplaceFile(const std::string& target, const std::string& text, FileVersion* written, std::string* reason) {
    std::string dir = FolderOf(target);
    std::string temp = dir + "/" + TempPrefix(target) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *reason = Reason(errno);
        return false;
    }
    struct stat st {};
    int err = 0;
    if (fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || fsync(fd) != 0 || fstat(fd, &st) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        *reason = Reason(err);
        return false;
    }
    SyncFolder(dir);
    *written = VersionOf(st);
    return true;
}

// Keeps the text of a damaged file as <name>.damaged-<time>, never over an earlier copy. Empty when no
// copy could be made.
std::string KeepDamagedCopy(const std::string& target, const std::string& content) {
    char stamp[32];
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = target + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
        int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        bool ok = WriteAll(fd, content) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(copy.c_str());
            return std::string();
        }
        SyncFolder(FolderOf(target));
        return copy;
    }
    return std::string();
}

// The advisory lock of one file, on <file>.lock beside it. Waits a bounded time: a program that holds
// the lock for longer must not freeze this one.
bool LockFile(const std::string& target, int* fd, std::string* reason) {
    *fd = open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (*fd < 0) {
        *reason = Reason(errno);
        return false;
    }
    for (int waited = 0;; waited += 5) {
        if (flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= kLockWaitMs) {
            errno = 0;
            break;
        }
        usleep(5000);
    }
    *reason = errno ? Reason(errno) : "another program has held it locked for more than 5 seconds";
    close(*fd);
    *fd = -1;
    return false;
}

void UnlockFile(int fd) {
    if (fd >= 0) close(fd);   // closing releases the lock
}
