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

OutputFile::~OutputFile() { Abandon(); }

std::string OutputFile::Reason(const std::string& what) const {
  return "cannot write " + Printable(shown_) + ": " + what;
}

bool OutputFile::OpenTemporary(const std::string& folder, int mode, std::string* error) {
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

bool OutputFile::OpenNew(const std::string& folder, const std::string& name, std::string* error) {
  shown_ = folder + "/" + name;
  folder_ = folder;
  name_ = name;
  claimNew_ = true;
  return OpenTemporary(folder, static_cast<int>(NewFileMode()), error);
}

bool OutputFile::Claim(std::string* path, std::string* error) {
  const std::size_t dot = name_.rfind('.');
  const std::string stem = dot == std::string::npos ? name_ : name_.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name_.substr(dot);
  for (int n = 1;; ++n) {
    std::string candidate = folder_ + "/";
    if (n == 1) {
      candidate += name_;
    } else {
      candidate += stem;
      candidate += "-" + std::to_string(n);
      candidate += extension;
    }
    // link(2) fails on any name that exists, a dangling link's too; where
    // the file system has no hard links, rename without replacing.
    int result = link(temporary_.c_str(), candidate.c_str());
    if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
#if defined(SYS_renameat2)
      result = static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, temporary_.c_str(), AT_FDCWD,
                                        candidate.c_str(), 1 /* RENAME_NOREPLACE */));
      if (result == 0) {
        SignalsBlocked blocked;
        Forget();
        temporary_.clear();
        *path = candidate;
        return true;
      }
#else
      errno = ENOSYS;
#endif
    }
    if (result == 0) {
      *path = candidate;
      Abandon();  // the temporary name goes; the file stays under its own
      return true;
    }
    if (errno != EEXIST) {
      shown_ = candidate;
      *error = Reason(std::strerror(errno));
      return false;
    }
  }
}

bool OutputFile::Finish(std::string* path, std::string* error) {
  bool ok = std::fflush(file_) == 0;
  int cause = ok ? 0 : errno;
  // On its disk before it takes the old file's place: after a crash, the
  // old file or the new one, never an empty one.
  if (ok && !temporary_.empty() && fsync(fileno(file_)) != 0) {
    ok = false;
    cause = errno;
  }
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  file_ = nullptr;
  if (writeError_ != 0) {
    ok = false;
    cause = writeError_;
  }
  if (ok && temporary_.empty()) {
    *path = shown_;
    return true;
  }
  if (ok && claimNew_) {
    if (Claim(path, error)) return true;
    Abandon();
    return false;
  }
  if (ok && rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    cause = errno;
  }
  if (!ok) {
    *error = Reason(std::strerror(cause));
    Abandon();
    return false;
  }
  {
    SignalsBlocked blocked;
    Forget();
    temporary_.clear();
  }
  *path = shown_;
  return true;
}

void OutputFile::Fail(const std::string& what, std::string* error) {
  *error = Reason(writeError_ != 0 ? std::strerror(writeError_) : what);
  Abandon();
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
