// OutputFile on Windows: the same temporary file beside the target, made
// with _O_EXCL, and put in place with MoveFileExW, replacing for --save and
// never replacing for a key's save.  Links are not followed and signals
// remove nothing (a console's Ctrl+C ends the process at once).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "viewer/OutputFile.h"
#include "viewer/Printable.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string LastError() { return std::system_category().message(static_cast<int>(GetLastError())); }

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

std::string OutputFile::Reason(const std::string& what) const {
  return "cannot write " + Printable(shown_) + ": " + what;
}

bool OutputFile::OpenTemporary(const std::string& folder, int /*mode*/, std::string* error) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "\\.tessal2-%08x", static_cast<unsigned>(random()));
    const std::string path = folder + name;
    int fd = -1;
    if (_wsopen_s(&fd, Wide(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
      if (errno == EEXIST) continue;
      *error = Reason(std::strerror(errno));
      return false;
    }
    temporary_ = path;
    file_ = _fdopen(fd, "wb");
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      _close(fd);
      Abandon();
      return false;
    }
    return true;
  }
  *error = Reason(std::strerror(EEXIST));
  return false;
}

bool OutputFile::OpenReplacing(const std::string& path, std::string* error) {
  shown_ = path;
  if (path == "-") {
    const int fd = _dup(1);
    file_ = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      if (fd >= 0) _close(fd);
      return false;
    }
    _setmode(fd, _O_BINARY);
    return true;
  }
  if (IsFolder(path)) {
    *error = Reason("it is a folder");
    return false;
  }
  target_ = path;
  return OpenTemporary(Folder(path), 0, error);
}

bool OutputFile::OpenNew(const std::string& folder, const std::string& name, std::string* error) {
  shown_ = folder + "/" + name;
  folder_ = folder;
  name_ = name;
  claimNew_ = true;
  return OpenTemporary(folder, 0, error);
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
    // A move that never replaces: a name taken meanwhile, by another
    // process too, is refused, and the next one is tried.
    if (MoveFileExW(Wide(temporary_).c_str(), Wide(candidate).c_str(), MOVEFILE_WRITE_THROUGH)) {
      temporary_.clear();
      *path = candidate;
      return true;
    }
    const DWORD cause = GetLastError();
    if (cause != ERROR_ALREADY_EXISTS && cause != ERROR_FILE_EXISTS) {
      shown_ = candidate;
      *error = Reason(LastError());
      return false;
    }
  }
}

bool OutputFile::Finish(std::string* path, std::string* error) {
  bool ok = std::fflush(file_) == 0;
  int cause = ok ? 0 : errno;
  if (ok && !temporary_.empty() && _commit(_fileno(file_)) != 0) {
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
  if (!ok) {
    *error = Reason(std::strerror(cause));
    Abandon();
    return false;
  }
  if (temporary_.empty()) {
    *path = shown_;
    return true;
  }
  if (claimNew_) {
    if (Claim(path, error)) return true;
    Abandon();
    return false;
  }
  if (!MoveFileExW(Wide(temporary_).c_str(), Wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *error = Reason(LastError());
    Abandon();
    return false;
  }
  temporary_.clear();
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
  _wunlink(Wide(temporary_).c_str());
  temporary_.clear();
}
