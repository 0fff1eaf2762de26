// OutputFile on POSIX systems.
#include "viewer/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "viewer/Printable.h"

namespace {

// The temporary file that a signal must remove, as a plain array: a signal
// handler may read nothing else.  Set and cleared with the signals blocked.
char partialPath[PATH_MAX];
volatile std::sig_atomic_t havePartial = 0;
// The signals whose handler is the one below, while a temporary file lives.
sigset_t removing;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePartialAndEnd(int signal) {
  if (havePartial != 0) unlink(partialPath);
  havePartial = 0;
  // The default action again, taken when the handler returns: the process
  // ends by the signal, and its parent sees which (a shell's 130, 143, 129).
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Blocks the ending signals until the object goes: a temporary file is
// created and recorded, or unrecorded and removed, as one step.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Records the temporary file, and takes each ending signal that has its
// default action (one the program handles itself, or was started with
// ignored, keeps its own).  With the signals blocked.
void Record(const std::string& path) {
  std::snprintf(partialPath, sizeof partialPath, "%s", path.c_str());
  havePartial = 1;
  sigemptyset(&removing);
  for (const int s : kEndingSignals) {
    struct sigaction now {};
    if (sigaction(s, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction remove {};
    remove.sa_handler = RemovePartialAndEnd;
    sigemptyset(&remove.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&remove.sa_mask, other);
    if (sigaction(s, &remove, nullptr) == 0) sigaddset(&removing, s);
  }
}

// The temporary file is gone or in place: the signals' defaults again.
// With the signals blocked.
void Forget() {
  havePartial = 0;
  for (const int s : kEndingSignals)
    if (sigismember(&removing, s) == 1) std::signal(s, SIG_DFL);
  sigemptyset(&removing);
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that path names, its links followed one by one (a link's
// relative target is taken from the link's folder); the last one may be
// missing.  False with errno set.
bool FollowLinks(const std::string& path, std::string* target) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      *target = at;  // to be created
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = at;
      return true;
    }
    if (hops == 40) {  // as the kernel's own limit
      errno = ELOOP;
      return false;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    at = link[0] == '/' ? std::string(link) : Folder(at) + "/" + link;
  }
}

// The permission bits of a new file, as open(2) would give them.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool OutputFile::OpenTemporary(const std::string& folder, int mode, std::string* error) {
  if (mode < 0) mode = static_cast<int>(NewFileMode());
  // A short name of its own: any name that the folder accepts has room
  // beside it, and O_EXCL never follows a link planted in its place.
  std::string name = folder + "/.tessal2-XXXXXX";
  int fd = -1;
  {
    SignalsBlocked blocked;
    fd = mkstemp(name.data());
    if (fd >= 0) Record(name);
  }
  if (fd < 0) {
    *error = Reason(std::strerror(errno));
    return false;
  }
  temporary_ = name;
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr || fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    *error = Reason(std::strerror(errno));
    if (file_ == nullptr) close(fd);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::OpenReplacing(const std::string& path, std::string* error) {
  shown_ = path;
  if (path == "-") {
    const int fd = dup(STDOUT_FILENO);
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      if (fd >= 0) close(fd);
      return false;
    }
    return true;
  }
  if (!path.empty() && path.back() == '/') {
    struct stat st {};
    *error = Reason(stat(path.c_str(), &st) != 0 ? std::strerror(errno)
                    : S_ISDIR(st.st_mode)        ? "it is a folder"
                                                 : std::strerror(ENOTDIR));
    return false;
  }
  if (!FollowLinks(path, &target_)) {
    *error = Reason(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (stat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = Reason(std::strerror(errno));
      return false;
    }
    return OpenTemporary(Folder(target_), static_cast<int>(NewFileMode()), error);
  }
  if (S_ISDIR(st.st_mode)) {
    *error = Reason("it is a folder");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    // A FIFO, a device, a socket's name: what the user named is written
    // into, in one pass (a FIFO's open waits for its reader).
    const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      if (fd >= 0) close(fd);
      return false;
    }
    return true;
  }
  if (!OpenTemporary(Folder(target_), static_cast<int>(st.st_mode & 07777), error)) return false;
  // The owner too, where the process may give it (root's save of another's
  // file); elsewhere the file becomes the saver's, as a new file would.
  if (fchown(fileno(file_), st.st_uid, st.st_gid) == 0)
    fchmod(fileno(file_), st.st_mode & 07777);  // chown may clear set-id bits
  return true;
}

bool OutputFile::Claim(std::string* path, std::string* error) {
  for (int n = 1;; ++n) {
    const std::string candidate = Candidate(n);
    // link(2) fails on any name that exists, a dangling link's too; where
    // the file system has no hard links, rename without replacing.
    int result = link(temporary_.c_str(), candidate.c_str());
    bool moved = false;
    if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
#if defined(SYS_renameat2)
      result = static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, temporary_.c_str(), AT_FDCWD,
                                        candidate.c_str(), 1 /* RENAME_NOREPLACE */));
      moved = result == 0;
#else
      errno = ENOSYS;
#endif
    }
    if (result == 0) {
      // The temporary name goes; the file stays under its own.
      if (!moved) unlink(temporary_.c_str());
      *path = candidate;
      return true;
    }
    if (errno != EEXIST) {
      shown_ = candidate;
      *error = Reason(std::strerror(errno));
      return false;
    }
  }
}

int OutputFile::Sync() { return fsync(fileno(file_)) == 0 ? 0 : errno; }

bool OutputFile::Replace(std::string* error) {
  if (rename(temporary_.c_str(), target_.c_str()) == 0) return true;
  *error = Reason(std::strerror(errno));
  return false;
}

void OutputFile::Forgotten() {
  SignalsBlocked blocked;
  Forget();
  temporary_.clear();
}

void OutputFile::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (temporary_.empty()) return;
  SignalsBlocked blocked;
  unlink(temporary_.c_str());
  Forget();
  temporary_.clear();
}
