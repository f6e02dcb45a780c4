// The process's side of the command line: its arguments as UTF-8 texts, the console for printed output, and the
// process exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's own name, each as UTF-8 text. Bytes that are not valid UTF-8 become U+FFFD,
// one for each maximal ill-formed subsequence, so such an argument reaches the program as text that equals no
// option name.
std::vector<std::string> console_args(int argc, const char* const* argv);

// `bytes` as valid UTF-8: every maximal ill-formed subsequence replaced by U+FFFD.
std::string console_utf8_lossy(std::string_view bytes);

// Flushes standard output and standard error and ends the process with `code` at once. Static destructors do not
// run: detached worker threads may still be using the program's shared data.
[[noreturn]] void console_exit(int code);
