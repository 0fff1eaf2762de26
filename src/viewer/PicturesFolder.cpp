/*
 * Finds the folder for saved pictures and, as a separate step, creates it. PicturesFolder tries
 * its sources in order and returns the first that gives a path; outside Windows that path may not
 * exist yet, so a caller runs MakeFolder before writing there. The helpers report a missing source
 * as an empty string, which is what moves the search on to the next one.
 */
#include "viewer/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <shlobj.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
  std::error_code code;
  return !path.empty() && fs::is_directory(path, code);
}

// Falls back to "." when the current folder has no path to give, for example after it was deleted.
std::string CurrentFolder() {
  std::error_code code;
  const fs::path here = fs::current_path(code);
  return code ? "." : here.string();
}

#if !defined(_WIN32)
// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Home() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  const passwd* user = getpwuid(getuid());
  if (user != nullptr && user->pw_dir != nullptr) home = user->pw_dir;
  return home;
}

// A missing or unreadable file yields no lines, and so an empty result.
std::string FromUserDirs(const std::string& home) {
  const std::string config = Environment("XDG_CONFIG_HOME");
  const std::string file = (!config.empty() ? config : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line, found;
  // The last such line counts, as in xdg-user-dirs' own lookup.
  while (std::getline(in, line)) {
    std::string folder = PicturesDirOfLine(line, home);
    if (!folder.empty()) found = folder;
  }
  return found;
}
#endif

}  // namespace

std::string PicturesDirOfLine(const std::string& line, const std::string& home) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t p = 0;
  while (p < line.size() && blank(line[p])) ++p;
  const std::string key = "XDG_PICTURES_DIR";
  // p may equal line.size() here, which compare accepts; a comment line fails at its '#'.
  if (line.compare(p, key.size(), key) != 0) return "";
  p += key.size();
  while (p < line.size() && blank(line[p])) ++p;
  if (p >= line.size() || line[p] != '=') return "";
  ++p;
  while (p < line.size() && blank(line[p])) ++p;
  if (p >= line.size() || line[p] != '"') return "";
  ++p;
  std::string folder;
  // Reading line[p + 5] is within bounds: the match proves five characters, and a string's element
  // at size() is a null. With home /home/u, "$HOME/Pics" starts folder as /home/u and the loop
  // below appends /Pics; "$HOMEX/Pics" is refused.
  if (line.compare(p, 5, "$HOME") == 0 && (line[p + 5] == '/' || line[p + 5] == '"')) {
    if (home.empty()) return "";
    folder = home;
    p += 5;
  } else if (p >= line.size() || line[p] != '/') {
    return "";  // neither $HOME/... nor an absolute path
  }
  for (;; ++p) {
    if (p >= line.size()) return "";  // no closing quote
    if (line[p] == '"') break;
    // Skipping the backslash takes the next character literally, so \" does not end the value.
    if (line[p] == '\\' && p + 1 < line.size()) ++p;
    folder += line[p];
  }
  for (++p; p < line.size(); ++p)
    if (!blank(line[p]) && line[p] != '\r') return "";
  return folder;
}

std::string PicturesFolder() {
#if defined(_WIN32)
  wchar_t wide[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, wide) == S_OK) {
    char utf8[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr) > 0 &&
        IsFolder(utf8))
      return utf8;
  }
  return CurrentFolder();
#else
  std::string set = Environment("XDG_PICTURES_DIR");
  if (!set.empty() && set.front() == '/') return set;
  const std::string home = Home();
  if (home.empty()) return CurrentFolder();
  std::string listed = FromUserDirs(home);
  if (!listed.empty()) return listed;
  return home + "/Pictures";
#endif
}

bool MakeFolder(const std::string& folder, std::string* reason) {
  std::error_code code;
  if (fs::is_directory(folder, code)) return true;
  // symlink_status does not follow a link, so a dangling one is reported as not a directory rather
  // than passed on to create_directories.
  if (fs::exists(fs::symlink_status(folder, code))) {
    *reason = std::make_error_code(std::errc::not_a_directory).message();
    return false;
  }
  fs::create_directories(folder, code);
  // An error does not count if the folder is there after all, as when another process made it
  // meanwhile.
  if (code && !IsFolder(folder)) {
    *reason = code.message();
    return false;
  }
  return true;
}
