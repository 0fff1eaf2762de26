#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A child process for the tests: started with extra environment variables,
// optionally with its standard output captured, killed if still running
// when the object goes away.
class Process {
 public:
  struct Options {
    std::vector<std::string> env;  // "NAME=value", added to or replacing ours
    std::vector<std::string> unsetEnv;
    bool captureStdout = false;
    bool brokenStdout = false;  // a pipe whose reader has gone, with SIGPIPE's default action
    std::vector<int> closeFds;  // descriptors the child starts without
    int passFd = -1;            // an open descriptor the child keeps, at the same number
  };

  Process(const std::vector<std::string>& argv, const Options& options);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  // The wait status (as from waitpid) once the child has ended, or nothing
  // if it is still running after the timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  void Signal(int signal);
  // All that the child wrote to standard output; a child still running is
  // killed first.
  std::string Stdout();

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::optional<int> status_;
};

// "exited with status N" or "killed by signal N", for messages.
std::string DescribeStatus(std::optional<int> status);
