// Panics: program defects, never failures of input. A defect throws `Panic`; it is caught only at
// a compute job's boundary (which turns it into an internal-error outcome) and around each
// self-test item (which counts it as crashed). Everything that can fail because of input reports
// that as a value instead (PyResult, Outcome, an error text).
#pragma once

#include <exception>
#include <string>

class Panic : public std::exception {
 public:
  explicit Panic(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Called with the message just before a panic is thrown. The default hook writes
// "panic: {message}" to standard error; the self-test silences it for its run.
using PanicHook = void (*)(const std::string& message);

// Installs `hook` process-wide (nullptr restores the default) and answers the previous one.
PanicHook panic_set_hook(PanicHook hook);

[[noreturn]] void qor_panic(std::string message);

// Stops with a panic when `condition` is false; `what` says what should have held.
inline void qor_assert(bool condition, const char* what) {
  if (!condition) qor_panic(what);
}
