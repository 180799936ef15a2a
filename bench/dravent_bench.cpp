// dravent on a large generated file (DRAVENT_BENCH_MIB, default 1024 MiB):
// opening (the working copy), saving (with its sync), finding a 4-byte
// pattern near the end and Replace All of 1000 same-length matches, each next
// to `cp` of the same file in the same run. Each save is paired with `cp` +
// fsync of the same file run just before or after it, in turn, so that both
// meet the same load: save_per_cp_sync is the median of the pairs' ratios,
// load the machine's load average while they ran, unwritten_MiB the most of
// the new file that waited unwritten in memory, copy_ms and rest_ms the
// medians of the copy and of what follows it (sync, rename). The file lives
// in TMPDIR (else /tmp), beside the working files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "binary_editor/doc_progress.h"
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

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The pages of a file that wait to be written or are being written, in
// bytes; -1 where the system cannot tell (cachestat, Linux 6.5).
int64_t UnwrittenBytes(int fd) {
  struct Range {
    uint64_t offset, length;
  } range{0, 0};
  struct Stat {
    uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
  } stat{};
  if (syscall(451, fd, &range, &stat, 0) != 0) return -1;
  return static_cast<int64_t>(stat.dirty + stat.writeback) * sysconf(_SC_PAGESIZE);
}

// At each step of the save's gauge: how many of the new file's pages wait
// unwritten (the file is the one descriptor of this process on a file that
// has no name yet, or the saved file), and how long the copy and the rest took.
class SaveWatch : public dravent::ProgressDisplay {
 public:
  void ShowProgress(bool, const std::string&) override {
    shown_ = Clock::now();
    fd_ = -1;
  }
  void StepProgress(int64_t, int64_t) override {
    stepped_ = Clock::now();
    if (fd_ < 0) fd_ = NewFile();
    if (fd_ >= 0) peak_ = std::max(peak_, UnwrittenBytes(fd_));
  }
  void HideProgress() override {
    copy_.push_back(std::chrono::duration<double>(stepped_ - shown_).count());
    rest_.push_back(std::chrono::duration<double>(Clock::now() - stepped_).count());
  }
  double PeakMiB() const { return static_cast<double>(peak_) / (1 << 20); }
  const std::vector<double>& Copy() const { return copy_; }
  const std::vector<double>& Rest() const { return rest_; }

 private:
  using Clock = std::chrono::steady_clock;
  static int NewFile() {
    for (int fd = 3; fd < 256; ++fd) {
      char link[64], target[512];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      const ssize_t n = readlink(link, target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = 0;
      if (std::strstr(target, "/#") || std::strstr(target, "dravent_bench_saved")) return fd;
    }
    return -1;
  }
  Clock::time_point shown_, stepped_;
  int fd_ = -1;
  int64_t peak_ = -1;
  std::vector<double> copy_, rest_;
};

void BM_SaveBesideCpAndSync(benchmark::State& state) {
  Setup();
  SaveWatch watch;
  dravent::SetProgressDisplay(&watch);
  dravent::CDraventDoc doc;
  if (!doc.OnOpenDocument(Source())) state.SkipWithError("open failed");
  // The system writes the working copy to disk within seconds of the open; a
  // save some time later finds it written. Wait for that here, else the
  // timed saves also pay for the working copy's disk writes.
  sync();
  const std::string saved = Folder() + "dravent_bench_saved.bin", copied = Folder() + "dravent_bench_cp.bin";
  std::vector<double> ratios, cps, loads;
  int turn = 0;
  for (auto _ : state) {
    const auto save = [&] {
      if (!doc.OnSaveDocument(saved)) state.SkipWithError("save failed");
    };
    const auto cp = [&] {
      Run({"cp", Source().c_str(), copied.c_str()});
      SyncFile(copied);
    };
    double saveTime, cpTime;
    if (turn++ % 2 == 0) {
      cpTime = Seconds(cp);
      saveTime = Seconds(save);
    } else {
      saveTime = Seconds(save);
      cpTime = Seconds(cp);
    }
    state.SetIterationTime(saveTime);
    ratios.push_back(saveTime / cpTime);
    cps.push_back(cpTime);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) loads.push_back(load[0]);
  }
  dravent::SetProgressDisplay(nullptr);
  unlink(saved.c_str());
  unlink(copied.c_str());
  Counters(state);
  state.counters["cp_sync_ms"] = Median(cps) * 1000;
  state.counters["save_per_cp_sync"] = Median(ratios);
  state.counters["load"] = Median(loads);
  state.counters["unwritten_MiB"] = watch.PeakMiB();
  state.counters["copy_ms"] = Median(watch.Copy()) * 1000;
  state.counters["rest_ms"] = Median(watch.Rest()) * 1000;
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
BENCHMARK(BM_SaveBesideCpAndSync)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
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
