/*
 * Starts a program as a child process with its standard output and standard error piped back, and
 * collects both until the child ends or a deadline passes. The constructor builds argv and the
 * environment before fork: the inherited entries, minus any named in the changes, then each change
 * that carries a value. The child therefore only calls dup2, execve and _exit. finish polls both
 * pipes until each reaches end of file, then waits for the child to be reaped, killing it with
 * SIGKILL at the deadline. The destructor kills and reaps a child never reaped and closes any pipe
 * end still open.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, const ProcessEnv& env) {
  int out[2], err[2];
  // When a pipe cannot be made, pid_ stays -1: started() is false and finish returns a default
  // result with exit_code -1.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's environment is made before the fork: between fork and exec only async-signal-safe calls.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    // An inherited variable is dropped when any change names it, whether the change sets or
    // removes it. The ones that set a value are added back below.
    for (const auto& change : env) changed = changed || change.first == name;
    if (!changed) env_text.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (value) env_text.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The pipes are O_CLOEXEC, so the original ends close at exec. The dup2 copies do not carry
    // that flag, so descriptors 1 and 2 survive into the program.
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(program.c_str(), argv.data(), envp.data());
    // Exit code 127 reports that the program could not be executed.
    _exit(127);
  }
  // The parent closes its write ends so that reading sees end of file once the child closes its
  // own.
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool ChildProcess::exited() {
  if (pid_ <= 0) return true;
  // WNOHANG makes this a check rather than a wait. Once reaped, status_ holds the exit status.
  if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

ProcessResult ChildProcess::finish(double seconds) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string* sinks[] = {&result.out, &result.err};
  int fds[] = {out_fd_, err_fd_};
  while (fds[0] >= 0 || fds[1] >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    pollfd p[2];
    int n = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0) continue;
      p[n] = {fds[i], POLLIN, 0};
      which[n++] = i;
    }
    // On a timeout or an interrupted poll the loop goes round again and re-checks the deadline.
    if (poll(p, n, static_cast<int>(left.count())) <= 0) continue;
    for (int k = 0; k < n; ++k) {
      // On a hang-up or error the read returns 0 or -1, which closes that pipe and drops it from
      // the loop.
      if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = read(fds[which[k]], buf, sizeof buf);
      if (got > 0) {
        sinks[which[k]]->append(buf, static_cast<std::size_t>(got));
      } else {
        close(fds[which[k]]);
        fds[which[k]] = -1;
      }
    }
  }
  // The fds are stored back so the destructor closes any pipe left open by a timeout.
  out_fd_ = fds[0];
  err_fd_ = fds[1];
  // Both pipes are closed once the program has ended; give it until the deadline to be reaped.
  while (!exited()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      break;
    }
    usleep(10 * 1000);
  }
  // A child ended by a signal or stopped at the deadline keeps exit_code -1.
  if (WIFEXITED(status_) && !result.timed_out) result.exit_code = WEXITSTATUS(status_);
  return result;
}

ProcessResult process_run(const std::string& program, const std::vector<std::string>& args, const ProcessEnv& env,
                          double seconds) {
  ChildProcess child(program, args, env);
  return child.finish(seconds);
}
