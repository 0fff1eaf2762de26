// Saved pictures, read back by libpng (and GdkPixbuf, as desktops load
// them), against the straightforward computation of the tests; a save that
// fails leaves nothing behind; names, and the folder they go into.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  const struct {
    std::string path;
    const char* reason;  // part of the error
  } cases[] = {
      {(folder / "missing" / "picture.png").string(), "No such file or directory"},
      {(folder / "a-file" / "picture.png").string(), "Not a directory"},
      // The picture is written beside it, then cannot replace a folder.
      {(folder / "a-folder").string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(SavePicture(c.path, {0, 0}, 1, Colours(), &error));
    EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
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

TEST(PictureName, SaysThePixelAndAnySizeButTheWindows) {
  EXPECT_EQ(PictureName(103, 108, 1), "tessal2-x103-y108.png");
  EXPECT_EQ(PictureName(103, 108, 4), "tessal2-x103-y108-2560x1920.png");
  EXPECT_EQ(PictureName(-5, 700, 8), "tessal2-x-5-y700-5120x3840.png");
}

TEST_F(SavePictureTest, AFreePathNeverNamesAnExistingFile) {
  const std::string folderName = folder.string();
  EXPECT_EQ(FreePath(folderName, "tessal2-x1-y2.png"), (folder / "tessal2-x1-y2.png").string());
  std::ofstream(folder / "tessal2-x1-y2.png") << "";
  EXPECT_EQ(FreePath(folderName, "tessal2-x1-y2.png"), (folder / "tessal2-x1-y2-2.png").string());
  std::ofstream(folder / "tessal2-x1-y2-2.png") << "";
  EXPECT_EQ(FreePath(folderName, "tessal2-x1-y2.png"), (folder / "tessal2-x1-y2-3.png").string());
}

#if !defined(_WIN32)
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
  // Nothing: the current folder.
  EXPECT_EQ(PicturesFolder(), ".");
  // ~/Pictures, where it exists.
  fs::create_directories(home + "/Pictures");
  EXPECT_EQ(PicturesFolder(), home + "/Pictures");
  // The line of user-dirs.dirs, as xdg-user-dirs writes it.
  std::ofstream(config + "/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(), home + "/Bilder");
  // In XDG_CONFIG_HOME, when that is set: an absolute path.
  fs::create_directories(folder / "elsewhere");
  std::ofstream((folder / "elsewhere" / "user-dirs.dirs").string())
      << "XDG_PICTURES_DIR=\"/srv/pictures\"\n";
  setenv("XDG_CONFIG_HOME", (folder / "elsewhere").string().c_str(), 1);
  EXPECT_EQ(PicturesFolder(), "/srv/pictures");
  // XDG_PICTURES_DIR above all.
  setenv("XDG_PICTURES_DIR", "/tmp/set", 1);
  EXPECT_EQ(PicturesFolder(), "/tmp/set");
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

}  // namespace
