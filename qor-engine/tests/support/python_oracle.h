// Runs CPython (QOR_PYTHON3) as an oracle for differential tests.
#pragma once

#include <functional>
#include <string_view>

// Runs `script` with the text `input` on its standard input and calls `on_line` with each line
// of its standard output (without the line end), as it arrives. Answers the exit status (0 on
// success, -1 when python3 could not be started).
int python_run(std::string_view script, std::string_view input, const std::function<void(std::string_view)>& on_line);
