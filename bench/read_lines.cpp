// The journal benchmarks' baseline: a C++ program that reads a file line by
// line (std::getline) and counts the bytes, which is the least any reader of
// the journal does.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1]);
  if (!in) return 1;
  std::size_t bytes = 0;
  for (std::string line; std::getline(in, line);) bytes += line.size();
  std::printf("%zu\n", bytes);
  return 0;
}
