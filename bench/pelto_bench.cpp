// Whole runs of pelto over a 64 KB 2650 image, threaded from several entry
// points, writing a listing and assembler source.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disassembler/driver.h"

namespace {

// A 32-byte block of 2650 code repeated over the whole space: loads, stores,
// a call, branches back to the block's start and one to the block before.
// The path falls through from block to block, so threading from a few entry
// points marks nearly every byte as code.
std::vector<uint8_t> MakeImage() {
  std::vector<uint8_t> image(0x10000);
  for (uint32_t block = 0; block < 0x10000; block += 32) {
    uint32_t previous = (block - 32) & 0x7FFF;
    uint8_t bytes[32] = {
        0x04, static_cast<uint8_t>(block >> 5),           // lodi,r0
        0xCC, 0x18, 0x00,                                 // stra,r0 $1800
        0x3F, 0x00, 0x40,                                 // bsta,un $0040
        0x18, 0x76,                                       // bctr,eq block start
        0xC0, 0xC0,                                       // nop, nop
        0x0E, 0x7A, 0x00,                                 // loda,r0 $1A00,r2
        0x84, 0x01,                                       // addi,r0 $01
        0xE4, 0x10,                                       // comi,r0 $10
        0x98, 0x6B,                                       // bcfr,eq block start
        0x20, 0x51, 0xD2,                                 // eorz,r0 rrr,r1 rrl,r2
        0x1E, static_cast<uint8_t>(previous >> 8),        // bcta,lt previous block
        static_cast<uint8_t>(previous),
        0x14, 0xC0, 0xC0, 0xC0, 0xC0};                    // retc,eq nop nop nop nop
    for (int i = 0; i < 32; ++i) image[block + i] = bytes[i];
  }
  return image;
}

struct BenchFiles {
  std::string folder;
  BenchFiles() {
    char pattern[] = "/tmp/pelto_bench.XXXXXX";
    folder = mkdtemp(pattern);
    std::vector<uint8_t> image = MakeImage();
    FILE* bin = std::fopen((folder + "/game.bin").c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), bin);
    std::fclose(bin);
    FILE* sym = std::fopen((folder + "/game.sym").c_str(), "w");
    std::fputs("cpu 2650\norg 0\ncode 0x0000 start\ncode 0x2000\ncode 0x4000\ncode 0x6000\ncode 0x8000\n"
               "string 0x7FC0 banner 32\nbyte 0x7FE0 table 16\n", sym);
    std::fclose(sym);
  }
  ~BenchFiles() {
    for (const char* name : {"game.bin", "game.sym", "game.lst", "game.asm"})
      std::remove((folder + "/" + name).c_str());
    rmdir(folder.c_str());
  }
};

void RunOnce(benchmark::State& state, bool assembler) {
  static BenchFiles files;
  std::string input = files.folder + "/game.bin";
  FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::vector<std::string> args = {"pelto", "-t", "-e0x1000"};
    if (assembler) args.push_back("-a");
    args.push_back(input);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    int status = RunPelto(static_cast<int>(argv.size()), argv.data(), sink, sink);
    if (status != 0) state.SkipWithError("pelto run failed");
  }
  std::fclose(sink);
}

void BM_ListingThreaded64K(benchmark::State& state) { RunOnce(state, false); }
void BM_AssemblerThreaded64K(benchmark::State& state) { RunOnce(state, true); }

}  // namespace

BENCHMARK(BM_ListingThreaded64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblerThreaded64K)->Unit(benchmark::kMillisecond);
