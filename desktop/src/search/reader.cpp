// The program's question reader behind the bridges. The reading of questions in words (`ask`) is not part of this
// build yet: until it is, every question is a refusal without alternatives, which the ask bridge shows as a miss
// with the closest capabilities of the search ranking. Wiring it in is the one line in search_program_read.
#include "ask/index.h"
#include "ask/search.h"
#include "lib/registry.h"
#include "search/search.h"

namespace {

// The reader reads the process-wide Model, which the program hands it once built.
void search_install_model() { ask_install_model(shared_model()); }

std::string search_program_rank(std::string_view query, std::size_t limit) {
  search_install_model();
  return rank_capabilities(query, limit);
}

std::string search_program_read(std::string_view question) {
  search_install_model();
  (void)question;
  return R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":""})";
}

}  // namespace

const SearchBackend& search_backend() {
  static const SearchBackend backend{search_program_rank, search_program_read};
  return backend;
}
