// The program's question reader behind the bridges: the search ranking and the reading of questions in words
// (`ask`), both on the process-wide Model.
#include "ask/ask.h"
#include "ask/index.h"
#include "ask/search.h"
#include "model/registry.h"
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
  return ask_json(question);
}

}  // namespace

const SearchBackend& search_backend() {
  static const SearchBackend backend{search_program_rank, search_program_read};
  return backend;
}
