// The program's entry. Until the command line arrives, it prints the program's name and version.
#include <cstdio>

int main() {
  std::printf("QORVEN %s\n", QOR_VERSION);
  return 0;
}
