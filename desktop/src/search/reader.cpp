// The program's question reader behind the bridges.
#include "lib/registry.h"
#include "search/search.h"

namespace {

std::string search_program_rank(std::string_view query, std::size_t limit) {
  shared_model();  // the ranking reads the Model
  (void)query;
  (void)limit;
  return "[]";
}

std::string search_program_read(std::string_view question) {
  shared_model();  // the reader solves with the Model
  (void)question;
  return R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":""})";
}

}  // namespace

const SearchBackend& search_backend() {
  static const SearchBackend backend{search_program_rank, search_program_read};
  return backend;
}
