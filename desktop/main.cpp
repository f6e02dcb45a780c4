// The program qorven: its arguments go to the program's entry; returning from it ends the process with exit code 0.
#include <string>
#include <vector>

#include "app/entry.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = console_args(argc, argv);
  app_main(args);
  return 0;
}
