// qor-ask: reads lines from standard input to the end and prints what each answers.
//
//   qor-ask [--rank N | --tokens | --match | --json-lines] [--pack FILE]
//
// Without a mode each line is a question and prints its reply; QOR_ASK_DEBUG=1 passes through
// to standard error.
//
// Without --pack the reader reads the program's own model (shared_model); --pack loads a pack
// document from a file and installs it as the reader's Model instead.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "ask/index.h"
#include "line_driver.h"
#include "model/registry.h"
#include "qor_ask.h"

namespace {

int usage() {
  std::fputs("usage: qor-ask [--rank N | --tokens | --match | --json-lines] [--pack FILE]\n", stderr);
  return 2;
}

int qor_ask_run(int argc, char** argv) {
  std::optional<std::string> pack_file;
  std::optional<QorAskMode> mode;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--pack" && i + 1 < argc) {
      pack_file = argv[++i];
    } else if (arg == "--tokens" && !mode) {
      mode = QorAskMode{QorAskMode::Tokens, 0};
    } else if (arg == "--json-lines" && !mode) {
      mode = QorAskMode{QorAskMode::Ask, 0, true};
    } else if (arg == "--match" && !mode) {
      mode = QorAskMode{QorAskMode::Match, 0};
    } else if (arg == "--rank" && i + 1 < argc && !mode) {
      std::string_view n = argv[++i];
      std::size_t limit = 0;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), limit);
      if (ec != std::errc() || end != n.data() + n.size()) return usage();
      mode = QorAskMode{QorAskMode::Rank, limit};
    } else {
      return usage();
    }
  }
  if (!mode) mode = QorAskMode{QorAskMode::Ask, 0, false};
  std::optional<Model> loaded;
  if (pack_file) {
    loaded = driver_load_pack("qor-ask", *pack_file);
    if (!loaded) return 2;
    ask_install_model(*loaded);
  } else {
    ask_install_model(shared_model());
  }
  return driver_lines("qor-ask", [&mode](std::string_view line, std::string& out) -> std::optional<std::string> {
    if (std::optional<std::string> answer = qor_ask_line(*mode, line)) {
      out += *answer;
      out += '\n';
    }
    return std::nullopt;
  });
}

}  // namespace

int main(int argc, char** argv) { return driver_main("qor-ask", argc, argv, qor_ask_run); }
