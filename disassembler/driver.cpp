// pelto's `main` in library form. Run order: options, banner, break handler,
// files, image setup, symbol file settings, origin, load, symbol commands,
// processor check, threading, label pass, output pass, appendix, statistics.
// Fatal errors throw PeltoExit out of any depth; the run's files are closed
// on the way out. The output goes to a temporary beside its name that takes
// the name only when the whole run has succeeded: an error, a failed write or
// Ctrl+C leaves an older output as it was.
#include "disassembler/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <new>

#include "common/atomic_file.h"
#include "disassembler/processor.h"
#include "disassembler/report.h"
#include "disassembler/state.h"
#include "disassembler/version.h"

namespace {

constexpr size_t kStreamBuffer = 16 * 1024;

// The output's temporary while it is being written, for OnBreak to remove.
char BreakTemporary[PATH_MAX + 1];

void SetBreakTemporary(const suite::AtomicFile& file) {
  const std::string& temp = file.TemporaryPath();
  BreakTemporary[0] = '\0';
  if (temp != file.TargetPath() && temp.size() < sizeof BreakTemporary)
    std::memcpy(BreakTemporary, temp.c_str(), temp.size() + 1);
}

const char* const kUsage[] = {
    "Usage: pelto [-altv] [-cTYPE] [-eNNNN] [-oNNNN] binfile[.ext]\n",
    "\t-a\tAssembler output\n",
    "\t-cTYPE\tSet CPU type (e.g. -c6803)\n",
    "\t-eNNNN\tSpecify code entry point NNNN for threading\n",
    "\t-l\tList all processors supported and exit\n",
    "\t-oNNNN\tSet origin to NNNN\n",
    "\t-t\tEnable code threading\n",
    "\t-v\tDisplay version info and exit\n",
    "\n\tUse C language notation to specify numbers (i.e. 0xNNNN for hex)\n",
};

void PrintUsage() {
  for (const char* line : kUsage) std::fputs(line, Pelto.err);
}

void PrintBanner() {
  std::fprintf(Pelto.out, "\n%s\n", kPeltoTitle);
  std::fprintf(Pelto.out, "%s\n", "==============================");
  std::fprintf(Pelto.out, "Version %d.%02d (%s)\n\n", kPeltoMajor, kPeltoMinor, kPeltoDate);
}

void ListProcessors() {
  std::fputs("CPU\tManufacturer\tProcessor family\n", Pelto.out);
  std::fputs("---\t------------\t----------------\n", Pelto.out);
  for (const ProcessorDescriptor& row : ProcessorTable) {
    std::fprintf(Pelto.out, "%s\t%s\t%s%s\n", row.name, row.manufacturer,
                 std::strlen(row.manufacturer) < 8 ? "\t" : "", row.family);
  }
}

// An address option: 0 to $FFFF, else fatal `message`.
uint32_t AddressOption(const char* text, const char* message) {
  int64_t value = 0;
  if (!ParseNumber(text, value) || value < 0 || value > 0xFFFF) ReportError("%s", message);
  return static_cast<uint32_t>(value);
}

void ChooseProcessor(const char* name) {
  switch (SelectProcessor(name)) {
    case SelectResult::Selected:
      return;
    case SelectResult::Unknown:
      ReportError("unknown CPU type \"%s\"", name);
    case SelectResult::NotBuilt:
      ReportError("CPU type \"%s\" is not supported yet", name);
  }
}

bool IsDirectory(FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens a binary file for reading; a folder does not count as a file.
FILE* OpenBinary(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (file && IsDirectory(file)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// Opens the input under its name, or with ".bin" appended when it has no
// extension; fatal when neither opens.
FILE* OpenWithDefaultExtension(const std::string& name) {
  FILE* file = OpenBinary(name);
  if (file) return file;
  std::string tried = name;
  if (FindExtension(name) == std::string::npos) {
    tried += ".bin";
    file = OpenBinary(tried);
    if (file) return file;
  }
  ReportError("unable to open file \"%s\"", tried.c_str());
}

// True when `name` exists and is the same file as the open `file`.
bool IsSameFile(FILE* file, const std::string& name) {
  struct stat opened {}, named {};
  if (fstat(fileno(file), &opened) != 0 || stat(name.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

long MeasureSourceFile(FILE* input) {
  if (std::fseek(input, 0, SEEK_END) != 0) ReportError("unable to read source file");
  long length = std::ftell(input);
  if (length < 0 || std::fseek(input, 0, SEEK_SET) != 0) ReportError("unable to read source file");
  return length;
}

void PrintStatistics() {
  uint32_t code = 0, data = 0, skipped = 0;
  for (uint32_t i = 0; i < Pelto.inputLength; ++i) {
    switch (GetAddressClass(Pelto.origin + i)) {
      case kClassCode: ++code; break;
      case kClassByte: case kClassWord: case kClassString: ++data; break;
      case kClassSkipped: ++skipped; break;
      default: break;
    }
  }
  uint32_t unknown = Pelto.inputLength - code - data - skipped;
  uint32_t counted = Pelto.inputLength - skipped;
  // With nothing counted there is nothing to divide: every share is 0%.
  uint32_t codeShare = counted ? static_cast<uint32_t>(uint64_t{code} * 100 / counted) : 0;
  uint32_t dataShare = counted ? static_cast<uint32_t>(uint64_t{data} * 100 / counted) : 0;
  uint32_t unknownShare = counted ? 100 - codeShare - dataShare : 0;
  PrintNote("Total code bytes:\t%u (%u%%)\n", code, codeShare);
  PrintNote("Total data bytes:\t%u (%u%%)\n", data, dataShare);
  PrintNote("Total unknown bytes:\t%u (%u%%)\n", unknown, unknownShare);
  PrintNote("Total skipped bytes:\t%u\n", skipped);
}

// Closes the run's files, drops an output not committed and puts the SIGINT
// action of before the run back.
struct RunScope {
  struct sigaction previousInt {};
  bool handlersInstalled = false;
  suite::AtomicFile output;
  ~RunScope() {
    Pelto.output = nullptr;   // the stream belongs to `output`
    output.Abandon();
    BreakTemporary[0] = '\0';
    for (FILE** file : {&Pelto.input, &Pelto.symbolFile}) {
      if (*file) std::fclose(*file);
      *file = nullptr;
    }
    FreeSymbolTables();
    if (handlersInstalled) sigaction(SIGINT, &previousInt, nullptr);
    std::fflush(Pelto.out);
    std::fflush(Pelto.err);
  }
};

int Run(int argc, char** argv, RunScope& scope) {
  OptionScanner scanner;
  for (int option; (option = GetOption(argc, argv, "ac:e:lo:tv", scanner)) != -1;) {
    switch (option) {
      case 'a': Pelto.assemblerOutput = true; break;
      case 'c': ChooseProcessor(scanner.value); break;
      case 'e': Pelto.codeEntry = AddressOption(scanner.value, "incorrect code entry switch format"); break;
      case 'l': PrintBanner(); ListProcessors(); return 0;
      case 'o': Pelto.origin = AddressOption(scanner.value, "incorrect origin switch format"); break;
      case 't': Pelto.threading = true; break;
      case 'v': PrintBanner(); return 0;
      default: PrintUsage(); return 1;
    }
  }
  PrintBanner();
  if (argc - scanner.index != 1) {
    PrintUsage();
    return 1;
  }
  Pelto.inputName = argv[scanner.index];

  sigaction(SIGINT, nullptr, &scope.previousInt);
  scope.handlersInstalled = true;
  InstallBreakHandlers();

  Pelto.input = OpenWithDefaultExtension(Pelto.inputName);
  std::setvbuf(Pelto.input, nullptr, _IOFBF, kStreamBuffer);
  size_t extension = FindExtension(Pelto.inputName);
  std::string baseName = Pelto.inputName.substr(0, extension);
  std::string outputName = baseName + (Pelto.assemblerOutput ? ".asm" : ".lst");
  if (IsSameFile(Pelto.input, outputName))
    ReportError("output file \"%s\" is the input file", outputName.c_str());
  if (!scope.output.Open(outputName)) ReportError("unable to create file \"%s\"", outputName.c_str());
  SetBreakTemporary(scope.output);
  Pelto.output = scope.output.Stream();
  std::setvbuf(Pelto.output, nullptr, _IOFBF, kStreamBuffer);
  Pelto.symbolFile = std::fopen((baseName + ".sym").c_str(), "r");
  if (Pelto.symbolFile && IsDirectory(Pelto.symbolFile)) {
    std::fclose(Pelto.symbolFile);
    Pelto.symbolFile = nullptr;
  }

  ClearImage();
  ClearAddressClasses();
  long length = MeasureSourceFile(Pelto.input);
  PrintNote("Source file length: %ld bytes\n", length);
  if (length > static_cast<long>(kAddressSpace))
    ReportError("source file length of %ldK is greater than 64K address range", length / 1024);
  Pelto.inputLength = static_cast<uint32_t>(length);

  if (Pelto.symbolFile) {
    ReadSymbolSettings(Pelto.symbolFile);
    if (std::fseek(Pelto.symbolFile, 0, SEEK_SET) != 0) ReportError("unable to read symbol file");
    std::clearerr(Pelto.symbolFile);
  }
  if (Pelto.origin == kNoAddress) Pelto.origin = kAddressSpace - Pelto.inputLength;
  if (uint64_t{Pelto.origin} + Pelto.inputLength > kAddressSpace) ReportError("origin too high");
  FillAddressClass(Pelto.origin, Pelto.threading ? kClassUnknown : kClassCode, Pelto.inputLength);
  LoadImage(Pelto.input, Pelto.origin, Pelto.inputLength);
  AllocateSymbolTables();
  if (Pelto.symbolFile) ReadSymbolCommands(Pelto.symbolFile);

  if (!Pelto.processor.fetch) ReportError("must specify CPU type");
  PrintNote("CPU: %s %s\n", Pelto.processor.manufacturer, Pelto.processor.name);
  if (Pelto.threading) {
    if (Pelto.codeEntry != kNoAddress) PushCodeEntry(Pelto.codeEntry);
    ThreadCode();
  }
  PrintNote("Pass 1...\n");
  RunLabelPass(Pelto.origin, Pelto.inputLength);
  PrintNote("Pass 2...\n");
  WriteListingHeader();
  RunOutputPass(Pelto.origin, Pelto.inputLength);
  if (!Pelto.assemblerOutput) WriteSymbolTable();
  if (Pelto.threading) PrintStatistics();
  Pelto.output = nullptr;
  if (!scope.output.Commit())
    ReportError("unable to write file \"%s\" (%s)", outputName.c_str(), scope.output.Error().c_str());
  BreakTemporary[0] = '\0';
  return 0;
}

}  // namespace

int GetOption(int argc, char** argv, const char* options, OptionScanner& scanner) {
  scanner.value = nullptr;
  if (scanner.position == 0) {
    if (scanner.index >= argc) return -1;
    const char* argument = argv[scanner.index];
    if (argument[0] != '-' || argument[1] == '\0') return -1;
    if (std::strcmp(argument, "--") == 0) {
      ++scanner.index;
      return -1;
    }
    scanner.position = 1;
  }
  const char* argument = argv[scanner.index];
  char letter = argument[scanner.position++];
  bool groupEnds = argument[scanner.position] == '\0';
  const char* known = letter != ':' ? std::strchr(options, letter) : nullptr;
  if (!known) {
    if (groupEnds) {
      ++scanner.index;
      scanner.position = 0;
    }
    return '?';
  }
  if (known[1] != ':') {
    if (groupEnds) {
      ++scanner.index;
      scanner.position = 0;
    }
    return letter;
  }
  // The value is the rest of this argument, else the next argument.
  if (!groupEnds) {
    scanner.value = argument + scanner.position;
    ++scanner.index;
  } else if (scanner.index + 1 < argc) {
    scanner.value = argv[scanner.index + 1];
    scanner.index += 2;
  } else {
    ++scanner.index;
    scanner.position = 0;
    return '?';
  }
  scanner.position = 0;
  return letter;
}

size_t FindExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return dot;
  if (name.find_first_of("/\\", dot) != std::string::npos) return std::string::npos;
  return dot;
}

// Ctrl+C ends the run at once, also while it waits in an open or a read; the
// output's temporary goes with it.
void OnBreak(int) {
  if (BreakTemporary[0] != '\0') unlink(BreakTemporary);
  static const char kMessage[] = "\nAbnormal termination\n";
  ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

void InstallBreakHandlers() {
  std::signal(SIGINT, OnBreak);
#ifdef SIGBREAK
  std::signal(SIGBREAK, OnBreak);
#endif
}

int RunPelto(int argc, char** argv, FILE* out, FILE* err) {
  ResetPeltoState();
  Pelto.out = out;
  Pelto.err = err;
  RunScope scope;
  try {
    return Run(argc, argv, scope);
  } catch (const PeltoExit& exit) {
    return exit.status;
  } catch (const std::bad_alloc&) {
    std::fputs("ERROR - out of memory\n", Pelto.err);
    return 1;
  }
}
