// libFuzzer target: the fuzzer's bytes are the symbol file of a run of pelto
// over a small 2650 image, threaded, in assembler and listing mode.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "disassembler/driver.h"

namespace {

char folder[] = "/tmp/pelto_fuzz.XXXXXX";

void RemoveFolder() {
  for (const char* name : {"/game.bin", "/game.sym", "/game.lst", "/game.asm"})
    std::remove((std::string(folder) + name).c_str());
  rmdir(folder);
}

// The folder with the image, made on the first call and removed at exit.
std::string Folder() {
  static bool made = [] {
    mkdtemp(folder);
    FILE* image = std::fopen((std::string(folder) + "/game.bin").c_str(), "wb");
    const unsigned char bytes[] = {0x04, 0x1F, 0xCC, 0x18, 0x00, 0x0C, 0x81, 0x20, 0x3F, 0x01,
                                   0x10, 0x1B, 0x74, 0x1F, 0x80, 0x20, 0x08, 0x8E, 0x9B, 0x10,
                                   0xBF, 0x01, 0x00, 0x17, 0x01, 0x00, 0x01, 0x08, 0x41, 0x42};
    std::fwrite(bytes, 1, sizeof bytes, image);
    std::fclose(image);
    std::atexit(RemoveFolder);
    return true;
  }();
  (void)made;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Folder();
  FILE* symbols = std::fopen((path + "/game.sym").c_str(), "wb");
  std::fwrite(data, 1, size, symbols);
  std::fclose(symbols);
  static FILE* sink = std::fopen("/dev/null", "w");
  std::string input = path + "/game.bin";
  std::string mode = size % 2 ? "-at" : "-t";
  char* argv[] = {const_cast<char*>("pelto"), const_cast<char*>("-c2650"),
                  const_cast<char*>("-o0x0100"), mode.data(), input.data(), nullptr};
  RunPelto(5, argv, sink, sink);
  return 0;
}
