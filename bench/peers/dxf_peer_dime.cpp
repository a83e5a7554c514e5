// A peer of our DXF reader for compare_dxf_peers.sh: dime (Debian
// libdime-dev) reads FILE into its model. Prints the seconds of the read and
// the number of entities the model holds.
#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/State.h>
#include <dime/entities/Entity.h>

#include <chrono>
#include <cstdio>

namespace {

bool CountOne(const dimeState*, dimeEntity*, void* Count) {
  ++*static_cast<long*>(Count);
  return true;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) return 2;
  const auto Start = std::chrono::steady_clock::now();
  dimeInput In;
  if (!In.setFile(Argv[1])) return 1;
  dimeModel Model;
  if (!Model.read(&In)) {
    std::fprintf(stderr, "dime cannot read %s (line %d)\n", Argv[1], In.getFilePosition());
    return 1;
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  long Count = 0;
  Model.traverseEntities(CountOne, &Count, false, false, false);
  std::printf("%.4f %ld entities\n", Seconds, Count);
  return 0;
}
