// The process's side of the command line: its arguments as UTF-8 texts, the console for printed output, and the
// process exit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's own name, each as UTF-8 text. Bytes that are not valid UTF-8 become U+FFFD,
// one for each maximal ill-formed subsequence, so such an argument reaches the program as text that equals no
// option name.
std::vector<std::string> console_args(int argc, const char* const* argv);

// `bytes` as valid UTF-8: every maximal ill-formed subsequence replaced by U+FFFD.
std::string console_utf8_lossy(std::string_view bytes);

// Connects printed output to the console of the parent process. A Linux process already writes to the terminal
// that started it, so there is nothing to do.
void console_attach();

// From here on a write to standard output after its reader has gone (a pipe closed early) fails with the system's
// reason instead of ending the process with SIGPIPE, so that console_output_error reports it. It holds for the
// whole process and the programs it starts.
void console_keep_running_on_closed_output();

// What went wrong with standard output: whether something printed to it was not written, and the system's
// reason when it is still known (an earlier flush that failed leaves only the stream's error mark behind).
struct ConsoleOutputError {
  std::optional<std::string> reason;
};

// Flushes standard output (the C++ stream and the C one under it); answers what went wrong when something printed
// to it could not be written (a full disk, a closed pipe end), nothing when all of it was.
std::optional<ConsoleOutputError> console_output_error();

// The address space still free, under the process's limit of it, below which a fatal signal counts as memory that
// ran out (see console_exit_on_memory_faults): more than a thread's stack or a block of the allocator.
inline constexpr std::size_t CONSOLE_MEMORY_MARGIN = std::size_t{32} << 20;

// Libraries that cannot report a failed allocation end the process when memory runs out: GLib traps (SIGTRAP) when it
// cannot allocate or start a thread (pango starts threads while it lays text out), fontconfig and Dear ImGui read
// through the null pointer of a failed allocation (SIGSEGV), librsvg aborts (SIGABRT), cairo may lose the stack pointer
// (see ConsoleFaultStack). From here on, when the process has a limit of address space (RLIMIT_AS), such an end is the
// process's exit with code 1 after `line` and a line feed on standard error: GLib's error that it could not allocate or
// start a thread (after GLib's own line), and a SIGSEGV, SIGBUS, SIGABRT or SIGTRAP that arrives while less than
// CONSOLE_MEMORY_MARGIN of the address space is free. Any other such signal or error, and every one without a limit,
// ends the process as before.
void console_exit_on_memory_faults(std::string line);

// While it lives, the thread that made it has a signal stack of its own, in the object, so that the handler of
// console_exit_on_memory_faults still runs when a library has lost the thread's stack pointer (cairo's jump out of
// a failed allocation has been seen to). Made on the thread's own stack.
class ConsoleFaultStack {
 public:
  ConsoleFaultStack();
  ~ConsoleFaultStack();
  ConsoleFaultStack(const ConsoleFaultStack&) = delete;
  ConsoleFaultStack& operator=(const ConsoleFaultStack&) = delete;

 private:
  alignas(16) unsigned char stack_[std::size_t{64} << 10];
  bool installed_ = false;
};

// Flushes standard output and standard error and ends the process with `code` at once. Static destructors do not
// run: detached worker threads may still be using the program's shared data.
[[noreturn]] void console_exit(int code);
