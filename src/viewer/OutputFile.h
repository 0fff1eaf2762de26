#pragma once

// A file written as the system's own tools write one (coreutils' install
// and sort -o, an editor's save): the data goes into a temporary file of its
// own beside the target, made with O_EXCL, which takes the target's place
// only once it is complete.  What the user named is what is written:
//   - "-" is standard output;
//   - a symbolic link is followed, and the file it points to is replaced;
//   - a FIFO or a device (/dev/null, /dev/stdout) is written into directly;
//   - an existing file keeps its permission bits;
//   - a folder is refused before anything is computed.
// While a temporary file exists, SIGINT, SIGTERM and SIGHUP, where they
// keep their default action, remove it before they end the process with
// their own status.  (On Windows, OutputFileWindows.cpp: neither links nor
// signals.)

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Abandons a file not finished.
  ~OutputFile();

  // For --save FILE: replaces what path names, as above.  False with the
  // reason in *error ("cannot write PATH: ...").
  bool OpenReplacing(const std::string& path, std::string* error);
  // For a key's save: folder/name, or the first of folder/stem-2.ext,
  // stem-3.ext, ... that no file (nor link, even a dangling one) holds when
  // the picture is complete; the name is claimed atomically, so that another
  // process saving at once takes the next one.
  bool OpenNew(const std::string& folder, const std::string& name, std::string* error);

  // Where the data goes, between Open and Finish.
  std::FILE* File() const { return file_; }
  // Records a failed write's errno (read by the caller right after the call
  // that failed), which Finish reports in the system's words.
  void WriteFailed(int error) {
    if (writeError_ == 0) writeError_ = error;
  }

  // Flushes and closes the file and puts it in place: the path it now has
  // in *path.  False with the reason in *error, and nothing left behind.
  bool Finish(std::string* path, std::string* error);
  // A failure midway: nothing is left behind, and *error says why, in the
  // system's words when a write failed, else in what's.
  void Fail(const std::string& what, std::string* error);
  // Removes the temporary file; nothing is left behind.
  void Abandon();

 private:
  // The platform's parts (OutputFilePosix.cpp, OutputFileWindows.cpp).
  bool OpenTemporary(const std::string& folder, int mode, std::string* error);
  // The temporary file on its disk: 0, or errno.
  int Sync();
  // The temporary file in the target's place; false with the reason.
  bool Replace(std::string* error);
  // The temporary file under the first free candidate name.
  bool Claim(std::string* path, std::string* error);
  // The temporary file is gone or in place: nothing to remove any more.
  void Forgotten();

  // The n-th name a key's save tries: name, stem-2.ext, stem-3.ext, ...
  std::string Candidate(int n) const;
  std::string Reason(const std::string& what) const;

  std::FILE* file_ = nullptr;
  std::string shown_;      // the path as the user named it, for messages
  std::string target_;     // the file to replace, links followed
  std::string temporary_;  // empty when writing directly
  std::string folder_, name_;
  bool claimNew_ = false;
  int writeError_ = 0;
};
