#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/Process.h"

// An Xvfb server of the test's own, on the first free display number, with
// extra arguments (e.g. "-extension", "GLX") and a screen of the given size.
class XServer {
 public:
  explicit XServer(const std::vector<std::string>& extra = {},
                   const std::string& screen = "1280x1024x24");
  const std::string& Name() const { return name_; }  // e.g. ":3"
  // Ends the server at once, as a crash would.
  void Kill();

 private:
  std::unique_ptr<Process> server_;
  std::string name_;
};

// A connection to that server, with what the tests ask of a window.  It
// starts by moving the pointer into the screen's bottom right corner, out
// of the windows to come.
class XDisplay {
 public:
  explicit XDisplay(const std::string& name);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  Display* Get() const { return display_; }
  // The mapped top-level window of the process or of one it started, once
  // it shows a frame; None if none does before the timeout.
  Window WaitForWindowOf(pid_t pid, std::chrono::milliseconds timeout);
  // _NET_WM_NAME, followed by WM_NAME where the two differ.
  std::string Title(Window window);
  // Sends the window manager's close request, WM_DELETE_WINDOW.
  void RequestClose(Window window);
  // Moves the pointer, as a mouse would (XTEST), to (x, y) relative to the
  // window's top left corner; the position may lie outside the window.
  void MovePointer(Window window, int x, int y);
  // The same for many positions, sent at once.
  void MovePointer(Window window, const std::vector<std::pair<int, int>>& path);
  // Presses or releases a mouse button, 1 by default (XTEST).
  void Button(bool down, unsigned button = 1);
  // Turns the wheel by n notches away from the person (n < 0: towards),
  // all sent at once: buttons 4 and 5 pressed and released (XTEST).
  void Wheel(int n);
  // Presses and releases a letter key n times (XTEST), to the focused window.
  void TapKeys(int n);
  // Presses and releases the key of a keysym (XK_Right, XK_s), with Shift
  // held around it if asked (XTEST), to the focused window.
  void PressKey(unsigned long keysym, bool shift = false);
  // The same with another modifier's key held around it (XK_Super_L).
  void PressKeyWith(unsigned long modifier, unsigned long keysym);
  // Holds the key down for a while, as a person holding it: the server
  // repeats it.
  void HoldKey(unsigned long keysym, std::chrono::milliseconds duration);
  // Moves the window to (x, y) on the screen (there is no window manager).
  void MoveWindow(Window window, int x, int y);
  // Resizes the window, as a window manager could; with none, nothing holds
  // it to its size hints.
  void ResizeWindow(Window window, int width, int height);
  // Gives the window the keyboard focus, as a window manager does on a click.
  void Focus(Window window);
  // What the window shows, as 0xRRGGBB values row by row.
  std::vector<std::uint32_t> Capture(Window window, int width, int height);

 private:
  Display* display_ = nullptr;
};
