// A program of ours that leaks on purpose: the sanitizer test run must still
// report it with scripts/lsan.supp in force, so that the suppressions can
// never hide a leak in our own code.
#include <cstdlib>
#include <cstring>

namespace {
void* volatile kept = nullptr;

void Leak() {
  kept = std::malloc(64);
  std::memset(kept, 1, 64);
  kept = nullptr;
}
}  // namespace

int main() {
  Leak();
  return 0;
}
