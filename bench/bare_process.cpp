// The baseline of the process benchmarks: a C++ program that starts, writes
// one line through iostream and ends.
#include <iostream>

int main() {
  std::cout << "bare\n";
  return 0;
}
