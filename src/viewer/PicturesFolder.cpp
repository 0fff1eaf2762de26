#include "viewer/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <shlobj.h>
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
  std::error_code code;
  return !path.empty() && fs::is_directory(path, code);
}

#if !defined(_WIN32)
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The value of the XDG_PICTURES_DIR line of user-dirs.dirs, as xdg-user-dirs
// writes it: XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path.
std::string FromUserDirs(const std::string& home) {
  const std::string config = Environment("XDG_CONFIG_HOME");
  const std::string file = (!config.empty() ? config : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, home);
    return value;
  }
  return "";
}
#endif

}  // namespace

std::string PicturesFolder() {
#if defined(_WIN32)
  wchar_t wide[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, wide) == S_OK) {
    char utf8[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr) > 0 &&
        IsFolder(utf8))
      return utf8;
  }
  return ".";
#else
  std::string set = Environment("XDG_PICTURES_DIR");
  if (!set.empty()) return set;
  const std::string home = Environment("HOME");
  std::string listed = FromUserDirs(home);
  if (!listed.empty()) return listed;
  if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
  return ".";
#endif
}

std::string FreePath(const std::string& folder, const std::string& name) {
  const fs::path base = fs::path(folder) / name;
  std::error_code code;
  if (!fs::exists(base, code)) return base.string();
  const std::string stem = base.stem().string();
  const std::string extension = base.extension().string();
  for (int n = 2;; ++n) {
    std::string numbered = stem;
    numbered += "-" + std::to_string(n);
    numbered += extension;
    const fs::path path = fs::path(folder) / numbered;
    if (!fs::exists(path, code)) return path.string();
  }
}
