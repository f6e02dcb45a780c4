// What the line drivers (qor-solve, qor-ask, qor-figures) share: reading a pack document named on the
// command line, and the line loop that reads standard input, writes the answers to standard output
// and reports on standard error, in one line, whatever stops it before the end of the input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pack/pack.h"

// Runs the driver `program`: answers `run(argc, argv)`, which reads the command line, loads the model and goes
// through driver_lines, with what would otherwise end the process without a word made the driver's own failure:
//   standard output closed early (a pipe whose reader has gone) does not stop the process with SIGPIPE; its
//     writes fail, and the driver says "{program}: cannot write the output: {system's reason}" (status 1);
//   an allocation that fails anywhere in `run` outside a line (the command line, the pack or the program's own
//     model loading) ends it with "{program}: out of memory" and status 1, as does one that fails where nothing
//     can catch it (see driver_lines).
// Every driver calls it first, before anything is written or loaded.
int driver_main(std::string_view program, int argc, char** argv, int (*run)(int argc, char** argv));

// The largest pack document the drivers read: the program's own is about 1 MB.
inline constexpr std::size_t DRIVER_PACK_MAX_BYTES = std::size_t{32} << 20;

// The bytes of the file at `path`; nothing when it cannot be opened or read (a missing file, a folder, a device
// that reads without end) or holds more than `max_bytes`.
std::optional<std::string> driver_read_file(const std::string& path, std::size_t max_bytes);

// The model of the pack document at `path`. When there is none, prints on standard error
// "{program}: cannot read {path}" (see driver_read_file, bounded by DRIVER_PACK_MAX_BYTES) or
// "{program}: the pack does not load: {loader's error}" and answers nothing.
std::optional<Model> driver_load_pack(std::string_view program, const std::string& path);

// Answers one input line (without its line feed): appends what it prints to `out`, each printed line ended by a
// line feed. Answers nothing to go on, or the reason the run must stop.
using DriverAnswer = std::function<std::optional<std::string>(std::string_view line, std::string& out)>;

// Reads standard input to its end, one line at a time (the last one may lack its line feed), and hands each to
// `answer`. The answers are written to standard output in blocks, each block before the driver waits for more
// input, so an answer is out before the next line is asked for without one write per line.
// Answers the exit status: 0 at the end of the input with every answer written; otherwise 1 after one line
// "{program}: {why}" on standard error, the answers before it written as far as they can be:
//   "cannot read the input: {system's reason}"
//   "cannot write the output: {system's reason}"
//   "out of memory reading line {n}" / "out of memory answering line {n}"
//   the reason `answer` gave.
// From the first call on, an allocation failure that would end the process elsewhere also ends it with
// "{program}: out of memory" and status 1 instead of an abort.
int driver_lines(std::string_view program, const DriverAnswer& answer);
