/*
 * Turns model keys into display words, each underscore becoming a space.
 */
#include "data/text.h"

std::string data_underscores_as_spaces(std::string_view key) {
  std::string words(key);
  for (char& c : words)
    if (c == '_') c = ' ';
  return words;
}
