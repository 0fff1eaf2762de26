#include "viewer/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "viewer/Printable.h"

// What the platforms share: the flow of a file from its opening to its
// place.

OutputFile::~OutputFile() { Abandon(); }

std::string OutputFile::Reason(const std::string& what) const {
  return "cannot write " + Printable(shown_) + ": " + what;
}

std::string OutputFile::Candidate(int n) const {
  std::string candidate = folder_ + "/";
  if (n == 1) return candidate + name_;
  const std::size_t dot = name_.rfind('.');
  candidate += dot == std::string::npos ? name_ : name_.substr(0, dot);
  candidate += "-" + std::to_string(n);
  if (dot != std::string::npos) candidate += name_.substr(dot);
  return candidate;
}

bool OutputFile::OpenNew(const std::string& folder, const std::string& name, std::string* error) {
  shown_ = folder + "/" + name;
  folder_ = folder;
  name_ = name;
  claimNew_ = true;
  return OpenTemporary(folder, -1, error);
}

bool OutputFile::Finish(std::string* path, std::string* error) {
  int cause = std::fflush(file_) == 0 ? 0 : errno;
  // On its disk before it takes the old file's place: after a crash, the
  // old file or the new one, never an empty one.
  if (cause == 0 && !temporary_.empty()) cause = Sync();
  if (std::fclose(file_) != 0 && cause == 0) cause = errno;
  file_ = nullptr;
  if (writeError_ != 0) cause = writeError_;
  if (cause != 0) {
    *error = Reason(std::strerror(cause));
    Abandon();
    return false;
  }
  if (temporary_.empty()) {
    *path = shown_;
    return true;
  }
  if (claimNew_ ? !Claim(path, error) : !Replace(error)) {
    Abandon();
    return false;
  }
  Forgotten();
  if (!claimNew_) *path = shown_;
  return true;
}

void OutputFile::Fail(const std::string& what, std::string* error) {
  *error = Reason(writeError_ != 0 ? std::strerror(writeError_) : what);
  Abandon();
}
