// Runs a fuzz target as a plain program, without libFuzzer, so that the normal build notices a target that no
// longer compiles or links and the tests run it on a few inputs:
//
//   fuzz-<name> [FILE | --lines FILE | --dict FILE]...
//
// LLVMFuzzerInitialize runs first when the target defines one; then LLVMFuzzerTestOneInput runs once for each
// FILE (its whole bytes), once for each line of a --lines FILE (without its line feed), and once for each entry
// of a --dict FILE (a libFuzzer dictionary: the text between the quotes of each line that is not blank or a
// "#" comment, with its \\, \" and \xNN escapes undone). Ends with status 0 when every file could be read, 2
// otherwise; a fault of the target ends it as the fault does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::optional<std::string> plain_read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

int plain_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of one dictionary entry; nothing for a blank or comment line.
std::optional<std::string> plain_dict_entry(std::string_view line) {
  std::size_t open = line.find('"'), close = line.rfind('"');
  if (line.find_first_not_of(" \t\r") == std::string_view::npos || line[line.find_first_not_of(" \t\r")] == '#' ||
      open == std::string_view::npos || close <= open)
    return std::nullopt;
  std::string_view quoted = line.substr(open + 1, close - open - 1);
  std::string bytes;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      bytes += quoted[i];
    } else if (quoted[i + 1] == 'x' && i + 3 < quoted.size() && plain_hex(quoted[i + 2]) >= 0 &&
               plain_hex(quoted[i + 3]) >= 0) {
      bytes += static_cast<char>(plain_hex(quoted[i + 2]) * 16 + plain_hex(quoted[i + 3]));
      i += 3;
    } else {
      bytes += quoted[++i];
    }
  }
  return bytes;
}

void plain_run(std::string_view input) {
  // A copy of exactly the input's size, so that a read past its end is one past an allocation.
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view mode = argv[i];
    bool lines = mode == "--lines", dict = mode == "--dict";
    if ((lines || dict) && i + 1 < argc) ++i;
    std::optional<std::string> text = plain_read(argv[i]);
    if (!text) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      status = 2;
      continue;
    }
    if (!lines && !dict) {
      plain_run(*text);
      continue;
    }
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
      if (lines) {
        plain_run(line);
      } else if (std::optional<std::string> entry = plain_dict_entry(line)) {
        plain_run(*entry);
      }
    }
  }
  return status;
}
