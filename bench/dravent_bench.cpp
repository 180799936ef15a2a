// dravent on a large generated file (DRAVENT_BENCH_MIB, default 1024 MiB):
// opening (the working copy), saving (with its sync), finding a 4-byte
// pattern near the end and Replace All of 1000 same-length matches, each next
// to `cp` of the same file (and `cp` + sync for the save) in the same run.
// The file lives in TMPDIR (else /tmp), beside the working files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/pattern_search.h"

extern char** environ;

namespace {

constexpr int kMatches = 1000;
const uint8_t kFindPattern[4] = {0xFF, 0x01, 0x02, 0x03};

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/";
}

int64_t FileSize() {
  const char* mib = std::getenv("DRAVENT_BENCH_MIB");
  return (mib ? std::atoll(mib) : 1024) << 20;
}

// Random bytes below 0xFF, so a pattern that starts with 0xFF is found only
// where it was put: 1000 replace patterns spread out, the find pattern near the end.
const std::string& Source() {
  static std::string path;
  if (!path.empty()) return path;
  path = Folder() + "dravent_bench_source.bin";
  const int64_t size = FileSize();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<uint8_t> block(1 << 20);
  uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
    for (auto& b : block) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      b = static_cast<uint8_t>(x % 255);
    }
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
  }
  const uint8_t replace[4] = {0xFF, 0xAA, 0xBB, 0xCC};
  for (int i = 0; i < kMatches; ++i)
    if (pwrite(fd, replace, 4, size / kMatches * i + 17) != 4) std::abort();
  if (pwrite(fd, kFindPattern, 4, size - 4096) != 4) std::abort();
  close(fd);
  return path;
}

void Setup() {
  dravent::ResetAppState();
  dravent::AppState().settings.temporaryFolder = Folder();
  dravent::AppState().messageHandler = [](const dravent::DraventMessage&) { return dravent::kIdOk; };
}

void Run(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
}

void SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  fsync(fd);
  close(fd);
}

void Counters(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(state.iterations() * FileSize());
}

void BM_Cp(benchmark::State& state) {
  const std::string target = Folder() + "dravent_bench_cp.bin";
  for (auto _ : state) Run({"cp", Source().c_str(), target.c_str()});
  unlink(target.c_str());
  Counters(state);
}

void BM_Open(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    dravent::CDraventDoc doc;
    if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
    doc.OnCloseDocument();
  }
  Counters(state);
}

void BM_CpAndSync(benchmark::State& state) {
  const std::string target = Folder() + "dravent_bench_cp.bin";
  for (auto _ : state) {
    Run({"cp", Source().c_str(), target.c_str()});
    SyncFile(target);
  }
  unlink(target.c_str());
  Counters(state);
}

void BM_Save(benchmark::State& state) {
  Setup();
  dravent::CDraventDoc doc;
  if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
  // The system writes the working copy to disk within seconds of the open; a
  // save some time later finds it written. Wait for that here, else the
  // timed saves also pay for the working copy's disk writes.
  sync();
  const std::string target = Folder() + "dravent_bench_saved.bin";
  for (auto _ : state)
    if (!doc.OnSaveDocument(target)) state.SkipWithError("save failed");
  unlink(target.c_str());
  Counters(state);
}

void BM_FindNearTheEnd(benchmark::State& state) {
  Setup();
  dravent::CDraventDoc doc;
  if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
  const uint8_t mask[4] = {255, 255, 255, 255};
  for (auto _ : state) {
    const int at = dravent::SearchPattern(doc, 0, kFindPattern, mask, 4, 1);
    if (at != doc.GetSize() - 4096) state.SkipWithError("pattern not found where it was put");
  }
  Counters(state);
}

void BM_FindWithWildcard(benchmark::State& state) {
  Setup();
  dravent::CDraventDoc doc;
  if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
  const uint8_t mask[4] = {255, 0, 255, 255};
  for (auto _ : state) {
    const int at = dravent::SearchPattern(doc, 0, kFindPattern, mask, 4, 1);
    if (at != doc.GetSize() - 4096) state.SkipWithError("pattern not found where it was put");
  }
  Counters(state);
}

void BM_ReplaceAll1000(benchmark::State& state) {
  Setup();
  dravent::CDraventDoc doc;
  if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
  const char* texts[2] = {"0xFF,0xAA,0xBB,0xCC", "0xFF,0xCC,0xBB,0xAA"};
  int turn = 0;
  for (auto _ : state) {
    dravent::PatternSearch search(doc);
    search.Begin(0);
    search.m_findText = texts[turn];
    search.m_replaceText = texts[1 - turn];
    search.m_startFromTop = true;
    int replacements = 0;
    search.ReplaceAll(&replacements);
    if (replacements != kMatches) state.SkipWithError("not every match replaced");
    turn = 1 - turn;
  }
  Counters(state);
}

}  // namespace

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindWithWildcard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReplaceAll1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Source();  // made once, before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  unlink(Source().c_str());
  return 0;
}
