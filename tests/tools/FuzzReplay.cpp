// Runs every file of a folder of crash inputs (fuzz/findings/<target>/)
// through the entry point of the fuzz target that found them, linked in in
// place of the fuzzer. An input that crashes again, or trips the target's own
// checks, fails the test; under ./do asan the sanitizers watch each read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::cerr << "usage: " << Argv[0] << " FOLDER\n";
    return 2;
  }
  LLVMFuzzerInitialize(&Argc, &Argv);
  const std::filesystem::path Folder = Argv[1];
  std::vector<std::filesystem::path> Files;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  if (Error || Files.empty()) {
    std::cerr << Folder.string() << ": no crash inputs to replay\n";
    return 1;
  }
  std::sort(Files.begin(), Files.end());
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    if (!In.eof() && In.fail()) {
      std::cerr << File.string() << ": cannot be read\n";
      return 1;
    }
    std::cout << "replaying " << File.filename().string() << " (" << Bytes.size() << " bytes)" << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  }
  std::cout << Files.size() << " inputs replayed without a fault\n";
  return 0;
}
