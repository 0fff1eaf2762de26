/*
 * Starts a child with fork and execvp, having set up its descriptors and environment between the
 * two, and later collects its end. Wait is the one place that reaps the child, and it keeps the
 * status in status_; the destructor and Stdout learn through it whether there is still something
 * to kill.
 */
#include "window/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

Process::Process(const std::vector<std::string>& argv, const Options& options) {
  int out[2] = {-1, -1};
  // Close-on-exec keeps both ends out of the new program; the copy that dup2 makes on standard
  // output does not inherit the flag.
  if (options.captureStdout && pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setpgid(0, 0);  // a group of its own, so that all it starts can be stopped
    if (options.captureStdout) dup2(out[1], STDOUT_FILENO);
    // With the read end closed, the child's first write raises SIGPIPE. Its default action is
    // restored because an ignored signal stays ignored across exec.
    if (options.brokenStdout) {
      int broken[2];
      if (pipe(broken) != 0) _exit(126);
      close(broken[0]);
      dup2(broken[1], STDOUT_FILENO);
      close(broken[1]);
      signal(SIGPIPE, SIG_DFL);
    }
    if (options.passFd >= 0) fcntl(options.passFd, F_SETFD, 0);
    // putenv keeps the pointer, not a copy; the strings in options last until exec. A name also in
    // unsetEnv ends up unset.
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    for (const std::string& name : options.unsetEnv) unsetenv(name.c_str());
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const int fd : options.closeFds) close(fd);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  if (options.captureStdout) {
    // While the parent held this write end, read in Stdout would never see the end of the output.
    close(out[1]);
    stdout_ = out[0];
  }
}

Process::~Process() {
  if (Running()) {
    // A negative pid signals the child's whole group.
    kill(-pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(3))) {
      kill(-pid_, SIGKILL);
      Wait(std::chrono::seconds(3));
    }
  }
  if (stdout_ >= 0) close(stdout_);
}

// A timeout of 0 polls once. Once status_ is set, waitpid is not called again for a pid that is
// already reaped.
std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = status;
    } else if (r < 0 || std::chrono::steady_clock::now() >= end) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return status_;
}

bool Process::Running() { return pid_ > 0 && !Wait(std::chrono::milliseconds(0)); }

// Reaches the child alone, not its group.
void Process::Signal(int signal) { kill(pid_, signal); }

std::string Process::Stdout() {
  // Reading waits for the end of the output: a child still running (a test
  // that failed while it did) is ended first, so that a failure's message
  // never waits for ever.
  if (Running()) {
    Signal(SIGKILL);
    Wait(std::chrono::seconds(10));
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (stdout_ >= 0 && (n = read(stdout_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  return text;
}

// On Linux a wait status of 256 gives "exited with status 1", and 15 gives "killed by signal 15".
std::string DescribeStatus(std::optional<int> status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exited with status " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
  return "ended with wait status " + std::to_string(*status);
}
