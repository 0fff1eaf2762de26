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

namespace {

// The length -1 makes both calls count the terminating null, and the last resize drops it: "ab"
// gives n = 3 and a result of size 2. If the conversion fails, n is 0 and the result is empty.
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
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool OutputFile::OpenTemporary(const std::string& folder, int /*mode*/, std::string* error) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "\\.tessal2-%08x", static_cast<unsigned>(random()));
    const std::string path = folder + name;
    int fd = -1;
    if (_wsopen_s(&fd, Wide(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
      // Only a taken name leads to another random one, at most 100 in all; a different error ends
      // the search at once.
      if (errno == EEXIST) continue;
      *error = Reason(std::strerror(errno));
      return false;
    }
    // Set only after _O_EXCL has created the file, so that Abandon cannot delete one that was
    // there before.
    temporary_ = path;
    file_ = _fdopen(fd, "wb");
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      // No stream owns fd yet, so it is closed here, and before Abandon: Windows does not delete a
      // file that the runtime still holds open.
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
    // A duplicate, so that closing file_ leaves descriptor 1 itself open.
    const int fd = _dup(1);
    file_ = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
      *error = Reason(std::strerror(errno));
      if (fd >= 0) _close(fd);
      return false;
    }
    // In text mode each byte 0x0A would go out as 0x0D 0x0A and spoil a PNG.
    _setmode(fd, _O_BINARY);
    return true;
  }
  if (IsFolder(path)) {
    *error = Reason("it is a folder");
    return false;
  }
  target_ = path;
  // In the target's own folder the later move is a rename; Replace does not pass the flag that
  // allows a copy to another volume.
  return OpenTemporary(Folder(path), 0, error);
}

bool OutputFile::Claim(std::string* path, std::string* error) {
  for (int n = 1;; ++n) {
    const std::string candidate = Candidate(n);
    // A move that never replaces: a name taken meanwhile, by another
    // process too, is refused, and the next one is tried.
    if (MoveFileExW(Wide(temporary_).c_str(), Wide(candidate).c_str(), MOVEFILE_WRITE_THROUGH)) {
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

// _commit covers only what the stream has already handed over, so file_ must be flushed first.
int OutputFile::Sync() { return _commit(_fileno(file_)) == 0 ? 0 : errno; }

bool OutputFile::Replace(std::string* error) {
  if (MoveFileExW(Wide(temporary_).c_str(), Wide(target_).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *error = Reason(LastError());
  return false;
}

// Once the file is moved, its temporary name is no longer ours; with it cleared, Abandon deletes
// nothing.
void OutputFile::Forgotten() { temporary_.clear(); }

// Closes before deleting, and resets both members, so that a second call does nothing.
void OutputFile::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (temporary_.empty()) return;
  _wunlink(Wide(temporary_).c_str());
  temporary_.clear();
}
