// Saved pictures, read back by libpng (and GdkPixbuf, as desktops load
// them), against the straightforward computation of the tests; a save that
// fails leaves nothing behind; names, and the folder they go into.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Png.h"
#include "Reference.h"
#include "display/CColor.h"
#include "viewer/PicturesFolder.h"
#include "viewer/SavePicture.h"

namespace fs = std::filesystem;

namespace {

// The tests' own palette, as CColors.
const CColor* Colours() {
  static const std::array<CColor, 256> colours = [] {
    std::array<CColor, 256> table{};
    const auto palette = reference::Palette();
    for (int i = 0; i < 256; ++i) table[i] = CColor(palette[i]);
    return table;
  }();
  return colours.data();
}

class SavePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("tessal2-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Every name in the folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
  fs::path folder;
};

TEST_F(SavePictureTest, TheSavedFileIsTheExactDensePictureAsLibpngAndGdkPixbufReadIt) {
  const struct { int x, y, scale; } cases[] = {{192, 265, 1}, {192, 265, 2}, {300, 359, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") at " +
                 std::to_string(c.scale));
    const std::string path = (folder / "picture.png").string();
    std::string error;
    const reference::Point point = reference::Plane(c.x, c.y);
    ASSERT_TRUE(SavePicture(path, {point.re, point.im}, c.scale, Colours(), &error)) << error;
    std::vector<std::uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path, shown, width, height)) << "libpng refuses " << path;
    EXPECT_EQ(width, 640 * c.scale);
    EXPECT_EQ(height, 480 * c.scale);
    const std::vector<std::uint32_t> want = reference::DensePicture(point, c.scale);
    ASSERT_EQ(shown.size(), want.size());
    int wrong = 0;
    for (std::size_t i = 0; i < want.size(); ++i) wrong += shown[i] != want[i];
    EXPECT_EQ(wrong, 0) << "pixels other than the picture's";
    if (std::system("command -v gdk-pixbuf-pixdata >/dev/null 2>&1") == 0) {
      const std::string command = "gdk-pixbuf-pixdata '" + path + "' '" +
                                  (folder / "picture.pixdata").string() + "' 2>/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << "GdkPixbuf cannot load " << path;
      fs::remove(folder / "picture.pixdata");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"}) << "files left beside it";
  }
}

TEST_F(SavePictureTest, AFileThatCannotBeWrittenFailsWithItsReasonAndLeavesNothing) {
  std::ofstream(folder / "a-file") << "not a folder";
  fs::create_directory(folder / "a-folder");
  const std::string f = folder.string();
  const struct {
    std::string path;
    const char* reason;  // the end of the error
  } cases[] = {
      {f + "/missing/picture.png", ": No such file or directory"},
      {f + "/a-file/picture.png", ": Not a directory"},
      // A folder is refused before anything is computed, however named.
      {f + "/a-folder", ": it is a folder"},
      {f + "/a-folder/", ": it is a folder"},
      {f + "/a-folder/.", ": it is a folder"},
      {f + "/missing/", ": No such file or directory"},
      {f + "/a-file/", ": Not a directory"},
      // The name is echoed in one line.
      {f + "/missing/a\nb.png", ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(SavePicture(c.path, {0, 0}, 8, Colours(), &error));
    EXPECT_EQ(error.rfind("cannot write " + f + "/", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_GE(error.size(), std::strlen(c.reason));
    EXPECT_EQ(error.substr(error.size() - std::strlen(c.reason)), c.reason) << error;
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a-file", "a-folder"})) << "a partial file is left";
    EXPECT_TRUE(fs::is_empty(folder / "a-folder"));
  }
}

TEST_F(SavePictureTest, AnExistingFileIsReplacedWhole) {
  const std::string path = (folder / "picture.png").string();
  {
    // Larger than the picture: ten megabytes.
    std::ofstream out(path);
    const std::string block(1000, 'x');
    for (int i = 0; i < 10'000; ++i) out << block;
  }
  std::string error;
  ASSERT_TRUE(SavePicture(path, {0, 0}, 1, Colours(), &error)) << error;
  std::vector<std::uint32_t> shown;
  int width = 0, height = 0;
  EXPECT_TRUE(ReadPng(path, shown, width, height));
  EXPECT_LT(fs::file_size(path), 10'000'000u);
}

#if !defined(_WIN32)
// Whether a file holds the exact picture of c = 0 at scale 1.
std::string HoldsPicture(const std::string& path) {
  std::vector<std::uint32_t> shown;
  int width = 0, height = 0;
  if (!ReadPng(path, shown, width, height)) return "libpng refuses " + path;
  return shown == reference::DensePicture({0, 0}, 1) ? "" : "not the picture";
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// What the user named is what is written: the file a link points to, a
// file's mode, a FIFO read as it is written, a device, a long name.
TEST_F(SavePictureTest, TheFileNamedIsWrittenWhateverItIs) {
  std::string error;
  // A link, relative, to a link, to a file: the file is replaced, the links
  // stay links.
  fs::create_directory(folder / "real");
  std::ofstream(folder / "real" / "target.png") << "old";
  fs::create_symlink("real/target.png", folder / "second");
  fs::create_symlink("second", folder / "link.png");
  ASSERT_TRUE(SavePicture((folder / "link.png").string(), {0, 0}, 1, Colours(), &error)) << error;
  EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
  EXPECT_TRUE(fs::is_symlink(folder / "second"));
  EXPECT_EQ(HoldsPicture((folder / "real" / "target.png").string()), "");
  EXPECT_EQ(fs::directory_iterator(folder / "real")->path().filename(), "target.png");
  // A dangling link: the file it names is made.
  fs::create_symlink("real/new.png", folder / "dangling.png");
  ASSERT_TRUE(SavePicture((folder / "dangling.png").string(), {0, 0}, 1, Colours(), &error))
      << error;
  EXPECT_EQ(HoldsPicture((folder / "real" / "new.png").string()), "");

  // An existing file keeps its permission bits; a new one has the umask's.
  std::ofstream(folder / "private.png") << "old";
  fs::permissions(folder / "private.png", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(SavePicture((folder / "private.png").string(), {0, 0}, 1, Colours(), &error));
  EXPECT_EQ(ModeOf(folder / "private.png"), 0600u);
  const mode_t mask = umask(022);
  ASSERT_TRUE(SavePicture((folder / "fresh.png").string(), {0, 0}, 1, Colours(), &error));
  umask(mask);
  EXPECT_EQ(ModeOf(folder / "fresh.png"), 0644u);

  // A FIFO is written into, in one pass, and stays a FIFO.
  const fs::path fifo = folder / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const bool written = SavePicture(fifo.string(), {0, 0}, 1, Colours(), &error);
  reader.join();
  ASSERT_TRUE(written) << error;
  EXPECT_TRUE(fs::is_fifo(fifo));
  std::ofstream(folder / "from-fifo.png", std::ios::binary) << received;
  EXPECT_EQ(HoldsPicture((folder / "from-fifo.png").string()), "");

  // A device: /dev/null takes the picture and stays the device.
  ASSERT_TRUE(SavePicture("/dev/null", {0, 0}, 1, Colours(), &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // The longest names that the folder takes.
  for (const int length : {240, 250, 255}) {
    const std::string name = std::string(length - 4, 'n') + ".png";
    ASSERT_TRUE(SavePicture((folder / name).string(), {0, 0}, 1, Colours(), &error)) << error;
    EXPECT_EQ(HoldsPicture((folder / name).string()), "");
  }

  // Nothing else was left anywhere.
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.size(), 11u);
  for (const auto& name : names) EXPECT_NE(name.rfind(".tessal2-", 0), 0u) << name;
}

// "-" is standard output.
TEST_F(SavePictureTest, ADashIsTheStandardOutput) {
  const fs::path file = folder / "stdout.png";
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  std::string error;
  const bool written = SavePicture("-", {0, 0}, 1, Colours(), &error);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(HoldsPicture(file.string()), "");
  EXPECT_FALSE(fs::exists("-"));
}

// A write that fails says the system's reason and leaves nothing: a file
// larger than the process may write (its signal ignored), a full device.
TEST_F(SavePictureTest, AFailedWriteSaysTheSystemsReasonAndLeavesNothing) {
  std::string error;
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 4096;  // far less than the picture
  void (*const handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = SavePicture((folder / "big.png").string(), {0, 0}, 2, Colours(), &error);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write " + (folder / "big.png").string() + ": File too large");
  EXPECT_TRUE(Names().empty()) << Names().front();

  EXPECT_FALSE(SavePicture("/dev/full", {0, 0}, 1, Colours(), &error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A zoomed view's name says the view and c in its grid, or in c's own
// where c is finer; the options make the same picture again.
TEST(PictureName, SaysTheViewAndCInItsGridAndTheOptionsThatMakeItAgain) {
  using escape::GridPoint;
  using escape::View;
  const struct {
    GridPoint c;
    View view;
    int scale;
    const char* name;
    const char* options;
  } cases[] = {
      {GridPoint::Of(0, 103, 108), View::Whole(), 1, "tessal2-x103-y108.png", "--at 103,108"},
      {GridPoint::Of(0, 103, 108), View::Whole(), 4, "tessal2-x103-y108-2560x1920.png",
       "--at 103,108 --scale 4"},
      {GridPoint::Of(0, 103, 108), View::Centred(2), 1, "tessal2-x412-y432-z2-vx960-vy720.png",
       "--at 412,432 --zoom 2 --corner 960,720"},
      {GridPoint::Of(5, 1, -3), View{2, -5, 7}, 8, "tessal2-x1-y-3-cz5-z2-vx-5-vy7-5120x3840.png",
       "--at 1,-3 --zoom 2 --corner -5,7 --c-zoom 5 --scale 8"},
      {GridPoint::Of(1, 1, 1), View::Whole(), 1, "tessal2-x1-y1-cz1-z0-vx0-vy0.png",
       "--at 1,1 --zoom 0 --corner 0,0 --c-zoom 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureName(c.c, c.view, c.scale), c.name);
    EXPECT_EQ(SaveOptions(c.c, c.view, c.scale), c.options);
  }
}

TEST(PictureName, SaysThePixelAndAnySizeButTheWindows) {
  EXPECT_EQ(PictureName(103, 108, 1), "tessal2-x103-y108.png");
  EXPECT_EQ(PictureName(103, 108, 4), "tessal2-x103-y108-2560x1920.png");
  EXPECT_EQ(PictureName(-5, 700, 8), "tessal2-x-5-y700-5120x3840.png");
}

// A key's save never replaces a file, nor a link (a dangling one too), and
// two processes saving at once take two names.
TEST_F(SavePictureTest, ANewPictureTakesTheFirstFreeNameAtomically) {
  const std::string f = folder.string();
  std::string saved, error;
  ASSERT_TRUE(SaveNewPicture(f, "tessal2-x1-y2.png", {0, 0}, 1, Colours(), &saved, &error));
  EXPECT_EQ(saved, f + "/tessal2-x1-y2.png");
  fs::create_symlink("nowhere", folder / "tessal2-x1-y2-2.png");
  ASSERT_TRUE(SaveNewPicture(f, "tessal2-x1-y2.png", {0, 0}, 1, Colours(), &saved, &error));
  EXPECT_EQ(saved, f + "/tessal2-x1-y2-3.png");
  EXPECT_TRUE(fs::is_symlink(folder / "tessal2-x1-y2-2.png"));
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
  EXPECT_EQ(HoldsPicture(f + "/tessal2-x1-y2.png"), "");
  EXPECT_EQ(HoldsPicture(f + "/tessal2-x1-y2-3.png"), "");

  // Four processes, released at once, each save the same name five times.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> savers;
  for (int i = 0; i < 4; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 0) _exit(3);
      for (int k = 0; k < 5; ++k) {
        std::string path, why;
        if (!SaveNewPicture(f, "race.png", {0, 0}, 1, Colours(), &path, &why)) _exit(1);
        std::ofstream(f + "/claimed-" + std::to_string(getpid()) + "-" + std::to_string(k)) << path;
      }
      _exit(0);
    }
    savers.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // all start
  for (const pid_t pid : savers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<std::string> claimed;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("claimed-", 0) != 0) continue;
    std::ifstream in(entry.path());
    claimed.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::sort(claimed.begin(), claimed.end());
  EXPECT_EQ(claimed.size(), 20u);
  EXPECT_EQ(std::unique(claimed.begin(), claimed.end()), claimed.end()) << "one name twice";
  for (int n = 1; n <= 20; ++n) {
    const std::string name = n == 1 ? "race.png" : "race-" + std::to_string(n) + ".png";
    EXPECT_EQ(HoldsPicture((folder / name).string()), "") << name;
  }
}

// The folder by its sources in turn, each in a home of its own.
TEST_F(SavePictureTest, ThePicturesFolderIsTheUsersByEachOfItsSources) {
  const std::string home = (folder / "home").string();
  const std::string config = home + "/.config";
  fs::create_directories(config);
  const auto setting = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "\x01";
  };
  const std::string saved[] = {setting("HOME"), setting("XDG_PICTURES_DIR"),
                               setting("XDG_CONFIG_HOME")};
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_PICTURES_DIR");
  // Nothing: ~/Pictures, to be made.
  EXPECT_EQ(PicturesFolder(), home + "/Pictures");
  std::string reason;
  ASSERT_TRUE(MakeFolder(home + "/Pictures", &reason)) << reason;
  EXPECT_TRUE(fs::is_directory(home + "/Pictures"));
  // The line of user-dirs.dirs, as xdg-user-dirs writes it; the last counts.
  std::ofstream(config + "/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(), home + "/Bilder");
  // Without HOME, the home of the password database.
  unsetenv("HOME");
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(PicturesFolder().rfind(user->pw_dir, 0), 0u) << PicturesFolder();
  setenv("HOME", home.c_str(), 1);
  // In XDG_CONFIG_HOME, when that is set: an absolute path.
  fs::create_directories(folder / "elsewhere");
  std::ofstream((folder / "elsewhere" / "user-dirs.dirs").string())
      << "XDG_PICTURES_DIR=\"/srv/pictures\"\n";
  setenv("XDG_CONFIG_HOME", (folder / "elsewhere").string().c_str(), 1);
  EXPECT_EQ(PicturesFolder(), "/srv/pictures");
  // XDG_PICTURES_DIR above all.
  setenv("XDG_PICTURES_DIR", "/tmp/set", 1);
  EXPECT_EQ(PicturesFolder(), "/tmp/set");
  // A file where the folder should be.
  std::ofstream(folder / "a-file") << "";
  EXPECT_FALSE(MakeFolder((folder / "a-file").string(), &reason));
  EXPECT_EQ(reason, "Not a directory");
  const char* names[] = {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i] == "\x01") {
      unsetenv(names[i]);
    } else {
      setenv(names[i], saved[i].c_str(), 1);
    }
  }
}
#endif

// The lines of user-dirs.dirs as its format reads them.
TEST(PicturesDirOfLine, ReadsTheLineAsXdgUserDirsWritesIt) {
  const struct {
    std::string line, folder;
  } cases[] = {
      {R"(XDG_PICTURES_DIR="$HOME/Pictures")", "/home/u/Pictures"},
      {R"(XDG_PICTURES_DIR="/srv/shared pictures")", "/srv/shared pictures"},
      {R"(XDG_PICTURES_DIR="$HOME")", "/home/u"},
      {R"(XDG_PICTURES_DIR="$HOME/")", "/home/u/"},
      {R"(XDG_PICTURES_DIR="$HOME/say \"hi\"")", "/home/u/say \"hi\""},
      {R"(XDG_PICTURES_DIR="$HOME/back\\slash")", "/home/u/back\\slash"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\r", "/home/u/Bilder"},
      {"  XDG_PICTURES_DIR = \"$HOME/Bilder\"  \t", "/home/u/Bilder"},
      {R"(# XDG_PICTURES_DIR="$HOME/Pictures")", ""},
      {R"(XDG_PICTURES_DIR=$HOME/Pictures)", ""},
      {R"(XDG_PICTURES_DIR="Pictures")", ""},
      {R"(XDG_PICTURES_DIR="~/Pictures")", ""},
      {R"(XDG_PICTURES_DIR="$HOMEX/Pictures")", ""},
      {R"(XDG_PICTURES_DIR="$HOME/Pictures)", ""},
      {R"(XDG_PICTURES_DIR="$HOME/Pictures" # mine)", ""},
      {R"(XDG_PICTURES_DIRS="$HOME/Pictures")", ""},
      {R"(XDG_DESKTOP_DIR="$HOME/Desktop")", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PicturesDirOfLine(c.line, "/home/u"), c.folder);
  }
}

}  // namespace
