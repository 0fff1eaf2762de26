/*
 * Starts an Xvfb server as a child process, then acts on its display as a user and a window
 * manager would. The server's constructor blocks until the display number arrives, so its name can
 * be connected to at once. The display class keeps one Xlib connection that its methods share; the
 * window found by waiting on a process id is then handed to the other calls. Fake input carries no
 * window: clicks land where the pointer is and keys go to the focus, so move or focus first. Calls
 * ending in XSync return after the server has handled the requests, those ending in XFlush merely
 * send them.
 */
#include "window/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

// With -displayfd the server picks a free display number itself, so several can run side by side.
// If it writes "99" and a newline, the name becomes ":99".
XServer::XServer(const std::vector<std::string>& extra, const std::string& screen) {
  int fd[2];
  if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  Process::Options options;
  options.passFd = fd[1];
  std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fd[1]),
                                   "-screen",   "0",          screen,
                                   "-nolisten", "tcp",        "-noreset"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  server_ = std::make_unique<Process>(argv, options);
  // This copy of the write end must be closed before reading. Otherwise the pipe would never reach
  // end of file if Xvfb exits early, and the loop below would block forever.
  close(fd[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(fd[0], &c, 1) == 1 && c != '\n') number += c;
  close(fd[0]);
  if (number.empty())
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  name_ = ":" + number;
}

// SIGKILL cannot be caught, so Xvfb gets no chance to shut down in order and its clients just see
// their connections break.
void XServer::Kill() {
  server_->Signal(SIGKILL);
  server_->Wait(std::chrono::seconds(10));
}

namespace {

// A window may go away between two requests (SDL replaces its first window
// when it sets up OpenGL): such errors make the request fail, not the test.
int IgnoreErrors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

}  // namespace

XDisplay::XDisplay(const std::string& name) {
  // The handler applies to the whole process, not to one connection. Xlib's default handler would
  // exit on the first failed request.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open display " + name);
  // Xvfb starts its pointer at the screen's centre, where a window that
  // maps (the program's, a compositor's) finds it inside and takes an enter
  // before any move of the test's own: weston 10 turns such an early enter
  // into a pointer at (0, 0) for good.  The corner lies outside every window
  // the tests open.
  Screen* screen = DefaultScreenOfDisplay(display_);
  // On a 1280x720 screen this is (1279, 719).
  XTestFakeMotionEvent(display_, DefaultScreen(display_), WidthOfScreen(screen) - 1,
                       HeightOfScreen(screen) - 1, CurrentTime);
  XSync(display_, False);
}

XDisplay::~XDisplay() { XCloseDisplay(display_); }

namespace {

// The process and all its descendants, from /proc.
std::vector<pid_t> ProcessTree(pid_t pid) {
  std::vector<pid_t> tree = {pid};
  // The vector is both result and work queue: if 100 has children 101 and 102, and 101 has 103, it
  // grows to 100, 101, 102, 103. Indexing is needed because push_back may reallocate. A process
  // that has already ended has no file to read and adds nothing.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    std::ifstream children("/proc/" + std::to_string(tree[i]) + "/task/" + std::to_string(tree[i]) +
                           "/children");
    pid_t child;
    while (children >> child) tree.push_back(child);
  }
  return tree;
}

bool HasPid(Display* display, Window window, const std::vector<pid_t>& pids) {
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool match = false;
  if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && count == 1) {
    // Xlib returns 32-bit property items as an array of long, even where long has 64 bits, hence
    // the cast. A window without the property yields no item and counts as no match.
    const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    match = std::find(pids.begin(), pids.end(), owner) != pids.end();
  }
  if (data != nullptr) XFree(data);
  return match;
}

}  // namespace

// Polls about every 20 ms and returns None on timeout; even a zero timeout gets one pass. Only
// direct children of the root are examined, so a window inside a window manager's frame is not
// found.
Window XDisplay::WaitForWindowOf(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    // Read anew on each pass, since the window may belong to a child started after the wait began.
    const std::vector<pid_t> pids = ProcessTree(pid);
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (HasPid(display_, children[i], pids) &&
            XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable)
          found = children[i];
      }
      if (children != nullptr) XFree(children);
    }
    // The window is the program's final one once it shows a presented frame.
    if (found != None) {
      // The window must cover at least 640x480 and have that area on the screen, or XGetImage
      // fails. The empty result then counts as nothing shown, as does an all-black frame, and
      // polling goes on.
      const std::vector<std::uint32_t> shown = Capture(found, 640, 480);
      if (std::any_of(shown.begin(), shown.end(), [](std::uint32_t p) { return p != 0; }))
        return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return None;
}

// Returns _NET_WM_NAME and appends WM_NAME only if it differs, so a mismatch shows up in the
// result: "Demo" and "Old" give "Demo | WM_NAME Old".
std::string XDisplay::Title(Window window) {
  const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so 256 reads at most 1024 bytes.
  if (XGetWindowProperty(display_, window, netWmName, 0, 256, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name != nullptr) {
    if (title != name) title += " | WM_NAME " + std::string(name);
    XFree(name);
  }
  return title;
}

// Sends the message a window manager sends for its close button. The window stays until the
// program reacts to it.
void XDisplay::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XDisplay::MovePointer(Window window, int x, int y) { MovePointer(window, {{x, y}}); }

// XTEST takes screen coordinates, so points are shifted by the window's origin: with the window at
// (100, 50), point (10, 20) becomes (110, 70). The origin is read once, so the window must stay
// put during the path.
void XDisplay::MovePointer(Window window, const std::vector<std::pair<int, int>>& path) {
  int originX = 0, originY = 0;
  Window child;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &originX, &originY,
                        &child);
  for (const auto& p : path)
    XTestFakeMotionEvent(display_, DefaultScreen(display_), originX + p.first, originY + p.second,
                         CurrentTime);
  XFlush(display_);
}

// A press lasts until a second call releases the same button.
void XDisplay::Button(bool down, unsigned button) {
  XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
  XFlush(display_);
}

// X reports wheel steps as clicks of button 4 (up) and 5 (down): -3 clicks button 5 three times, 0
// sends nothing.
void XDisplay::Wheel(int n) {
  const unsigned button = n > 0 ? 4 : 5;
  for (int i = 0; i < (n > 0 ? n : -n); ++i) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
  }
  XSync(display_, False);
}

void XDisplay::TapKeys(int n) {
  const unsigned key = XKeysymToKeycode(display_, XK_a);
  for (int i = 0; i < n; ++i) {
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
  }
  XFlush(display_);
}

// A keycode names a key, not a character: XK_A without shift types a lowercase a.
void XDisplay::PressKey(unsigned long keysym, bool shift) {
  const unsigned shiftKey = XKeysymToKeycode(display_, XK_Shift_L);
  const unsigned key = XKeysymToKeycode(display_, keysym);
  if (shift) XTestFakeKeyEvent(display_, shiftKey, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftKey, False, CurrentTime);
  XSync(display_, False);
}

// The modifier goes down first and up last, so that it is in effect for the whole keystroke.
void XDisplay::PressKeyWith(unsigned long modifier, unsigned long keysym) {
  const unsigned modifierKey = XKeysymToKeycode(display_, modifier);
  const unsigned key = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, modifierKey, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, False, CurrentTime);
  XTestFakeKeyEvent(display_, modifierKey, False, CurrentTime);
  XSync(display_, False);
}

void XDisplay::HoldKey(unsigned long keysym, std::chrono::milliseconds duration) {
  const unsigned key = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, key, True, CurrentTime);
  // The press must reach the server before the sleep. Left in Xlib's buffer, it would go out
  // together with the release and the key would hardly be held.
  XSync(display_, False);
  std::this_thread::sleep_for(duration);
  XTestFakeKeyEvent(display_, key, False, CurrentTime);
  XSync(display_, False);
}

void XDisplay::MoveWindow(Window window, int x, int y) {
  XMoveWindow(display_, window, x, y);
  XSync(display_, False);
}

// Both sizes must be positive, as X rejects an empty window. On return the server has resized it,
// but the program may not have redrawn yet.
void XDisplay::ResizeWindow(Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

// The window must be viewable, or X refuses the request and the focus stays where it was.
void XDisplay::Focus(Window window) {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

// Pixels come row by row, so (x, y) is at y * width + x: with width 640, (3, 2) is at 1283. The
// mask keeps the low 24 bits, so that stray high bits cannot make a black pixel look non-zero to
// WaitForWindowOf. The result is empty if the image cannot be read.
std::vector<std::uint32_t> XDisplay::Capture(Window window, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}
