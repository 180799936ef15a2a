/*
 * Keeps the symbols of the address space in an open-addressed hash table and fills it from a
 * symbol file and from automatic labels. Lookups by address go through `ProbeValue` and insertions
 * through `InsertSymbol`; both rely on the first slot and the count kept per address beside the
 * table. A symbol-file line loses its comment, is split into fields and is matched to a command,
 * which one of two passes acts on: the first sets origin and processor, the second marks address
 * classes, queues code entries and inserts names. The tables must be allocated before the second
 * pass, or its symbols are dropped without a message.
 */
#include "disassembler/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <new>

#include "disassembler/image.h"
#include "disassembler/processor.h"
#include "disassembler/report.h"
#include "disassembler/state.h"

// ---------------------------------------------------------------------------
// Symbol table

namespace {

// Swapping the bytes spreads neighbouring addresses, usually 256 slots apart, so a dense run of
// labels does not form one long cluster. For example, $1234 becomes $3412, which is 13330, and
// 13330 % 8221 gives slot 5109.
int HomeSlot(uint32_t value) {
  return static_cast<int>((((value & 0xFF) << 8) | ((value >> 8) & 0xFF)) % kSymbolSlots);
}

int NextSlot(int slot) { return slot + 1 == kSymbolSlots ? 0 : slot + 1; }

// Calls `visit` for every symbol of `value` in probe order until it returns
// true. The walk starts at the value's first symbol: no symbol of the value
// lies before it on the probe path, since slots are never freed.
template <typename Visit>
const SymbolEntry* ProbeValue(uint32_t value, Visit visit) {
  // The test for an empty table must come first, because `firstSlot` is empty whenever the table
  // is.
  if (Pelto.symbols.empty() || value >= kAddressSpace || Pelto.firstSlot[value] < 0) return nullptr;
  // The walk ends when the address's count is used up, not at a free slot. Slots of other
  // addresses may lie in between and are passed over without lowering the count, so `valueCount`
  // must match the table exactly.
  int remaining = Pelto.valueCount[value];
  for (int slot = Pelto.firstSlot[value]; remaining > 0; slot = NextSlot(slot)) {
    const SymbolEntry& entry = Pelto.symbols[slot];
    if (entry.value != value) continue;
    if (visit(entry)) return &entry;
    --remaining;
  }
  return nullptr;
}

void InsertNamed(const std::string& name, uint32_t value, uint32_t length, uint8_t kind) {
  SymbolEntry entry;
  // This borrowed pointer only has to last until `InsertSymbol` has copied the text into the pool.
  entry.name = name.c_str();
  entry.value = value;
  entry.length = length;
  entry.type = kSymbolType;
  entry.kind = kind;
  InsertSymbol(entry);
}

}  // namespace

void AllocateSymbolTables() {
  try {
    // The pool gets its full size at once and is never grown, because symbol entries hold raw
    // pointers into it that a reallocation would leave dangling.
    Pelto.namePool.assign(kNamePoolSize, '\0');
  } catch (const std::bad_alloc&) {
    ReportError("unable to allocate memory for string table");
  }
  Pelto.namePoolUsed = 0;
  try {
    Pelto.symbols.assign(kSymbolSlots, SymbolEntry{});
    Pelto.firstSlot.assign(kAddressSpace, -1);
    Pelto.valueCount.assign(kAddressSpace, 0);
  } catch (const std::bad_alloc&) {
    ReportError("unable to allocate memory for symbol table");
  }
  Pelto.symbolCount = 0;
}

// `clear` alone keeps a vector's capacity, so each one is also asked to give its memory back.
// Entry pointers and names obtained from the lookups are invalid afterwards.
void FreeSymbolTables() {
  Pelto.symbols.clear();
  Pelto.symbols.shrink_to_fit();
  Pelto.firstSlot.clear();
  Pelto.firstSlot.shrink_to_fit();
  Pelto.valueCount.clear();
  Pelto.valueCount.shrink_to_fit();
  Pelto.namePool.clear();
  Pelto.namePool.shrink_to_fit();
  Pelto.namePoolUsed = 0;
  Pelto.symbolCount = 0;
}

void InsertSymbol(const SymbolEntry& entry) {
  if (entry.value >= kAddressSpace || Pelto.symbols.empty()) return;
  // Both limits are tested before anything is written, so a refused symbol leaves table and pool
  // unchanged. The caller gets no result, only the warning, which may be the one that ends the
  // run.
  if (Pelto.symbolCount >= kMaxSymbols) {
    ReportWarning("symbol table full");
    return;
  }
  const char* name = entry.name ? entry.name : "";
  size_t size = std::strlen(name) + 1;
  // The size includes the terminator. With 39,990 characters used, a name of nine letters still
  // fits and one of ten does not. The subtraction cannot wrap, since the used part never exceeds
  // the pool.
  if (size > kNamePoolSize - Pelto.namePoolUsed) {
    ReportWarning("string table full");
    return;
  }
  char* stored = Pelto.namePool.data() + Pelto.namePoolUsed;
  std::memcpy(stored, name, size);
  Pelto.namePoolUsed += size;
  // Neither value nor name is checked for duplicates. A further symbol of the same address lands
  // later on the same probe path, which makes probe order equal to insertion order.
  int slot = HomeSlot(entry.value);
  while (Pelto.symbols[slot].type != 0) slot = NextSlot(slot);
  SymbolEntry& target = Pelto.symbols[slot];
  target = entry;
  // The copied entry still points at the caller's text, so the name is redirected to the pool
  // copy.
  target.name = stored;
  target.type = kSymbolType;
  // Only the first symbol of an address sets its start slot; later ones just raise the count.
  if (Pelto.firstSlot[entry.value] < 0) Pelto.firstSlot[entry.value] = static_cast<int16_t>(slot);
  ++Pelto.valueCount[entry.value];
  ++Pelto.symbolCount;
}

// The returned pointer leads into the table itself and stays valid until the tables are freed or
// allocated again.
const SymbolEntry* FindSymbol(uint32_t value, int type) {
  return ProbeValue(value, [type](const SymbolEntry& entry) {
    return type == kAnySymbolType || entry.type == type;
  });
}

const SymbolEntry* FindCodeLabel(uint32_t value) {
  return ProbeValue(value, [](const SymbolEntry& entry) { return entry.kind == kSymbolCode; });
}

std::vector<const SymbolEntry*> SymbolsAt(uint32_t value) {
  std::vector<const SymbolEntry*> found;
  ProbeValue(value, [&found](const SymbolEntry& entry) {
    found.push_back(&entry);
    // Returning false keeps the walk going through all symbols of the address.
    return false;
  });
  return found;
}

std::vector<const SymbolEntry*> SymbolsInOrder() {
  // Sorting by value and then by distance from the home slot gives the order
  // of a probe per address without probing all 65,536 addresses.
  struct Item {
    uint32_t value;
    int distance;
    const SymbolEntry* entry;
  };
  std::vector<Item> items;
  items.reserve(Pelto.symbolCount);
  for (int slot = 0; slot < static_cast<int>(Pelto.symbols.size()); ++slot) {
    const SymbolEntry& entry = Pelto.symbols[slot];
    if (entry.type == 0) continue;
    // Adding the table size keeps the distance positive when a probe has wrapped: home slot 8219
    // and slot 1 give (1 - 8219 + 8221) % 8221 = 3.
    int distance = (slot - HomeSlot(entry.value) + kSymbolSlots) % kSymbolSlots;
    items.push_back({entry.value, distance, &entry});
  }
  // Two symbols of one value never share a distance, so the order is fully determined without a
  // stable sort.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.value != b.value ? a.value < b.value : a.distance < b.distance;
  });
  std::vector<const SymbolEntry*> ordered;
  ordered.reserve(items.size());
  for (const Item& item : items) ordered.push_back(item.entry);
  return ordered;
}

// An address that already has a symbol of whatever kind gets no automatic label, so a name
// inserted earlier is kept. For example, $1A2 would become `L01A2`.
void AddCodeLabel(uint32_t address) {
  if (address >= kAddressSpace || FindSymbol(address, kAnySymbolType)) return;
  InsertNamed(FormatText("L%04X", address), address, 0, kSymbolCode);
}

void AddDataLabel(uint32_t address) {
  if (address >= kAddressSpace || FindSymbol(address, kAnySymbolType)) return;
  InsertNamed(FormatText("X%04X", address), address, 0, kSymbolPlain);
}

namespace {

// Labels the pointer word first and then the address it holds. Existing symbols are kept in both
// places, and the target is left alone when either byte of the pointer is skipped.
void AddIndirectLabel(uint32_t pointer, bool code) {
  if (pointer >= kAddressSpace) return;
  if (!FindSymbol(pointer, kAnySymbolType))
    InsertNamed(FormatText("X%04X", pointer), pointer, 2, kSymbolWord);
  if (GetAddressClass(pointer) == kClassSkipped || GetAddressClass(pointer + 1) == kClassSkipped)
    return;
  // The pair is marked as a word only if both bytes are still unknown, so a class given earlier is
  // not overwritten.
  if (GetAddressClass(pointer) == kClassUnknown && GetAddressClass(pointer + 1) == kClassUnknown)
    FillAddressClass(pointer, kClassWord, 2);
  // Bit 15 is cleared before labelling: a stored $9234 gives a label at $1234.
  uint32_t target = FetchWord(pointer) & 0x7FFF;
  if (FindSymbol(target, kAnySymbolType)) return;
  if (code)
    InsertNamed(FormatText("L%04X", target), target, 0, kSymbolCode);
  else
    InsertNamed(FormatText("X%04X", target), target, 0, kSymbolIndirectData);
}

}  // namespace

void AddIndirectCodeLabel(uint32_t pointer) { AddIndirectLabel(pointer, true); }
void AddIndirectDataLabel(uint32_t pointer) { AddIndirectLabel(pointer, false); }

// ---------------------------------------------------------------------------
// Symbol file

bool ParseNumber(const std::string& text, int64_t& value) {
  // On failure `value` is left untouched, so the caller's own start value remains.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  bool digits = false;
  if (i < text.size() && text[i] == '0') {
    digits = true;  // a lone 0 (also "0x" without hex digits) reads as zero
    ++i;
    // The prefix counts only with a hex digit behind it. "0x1F" reads as 31, "017" as 15, and "0x"
    // stops at the x and gives 0.
    if (i + 1 < text.size() && (text[i] == 'x' || text[i] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
      base = 16;
      ++i;
    } else {
      base = 8;
    }
  }
  const int64_t limit = int64_t{1} << 40;   // far past any address; saturates
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    int c = static_cast<unsigned char>(text[i]);
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    // Letters are decoded whatever the base, and this test ends the number: "12ab" reads as 12 and
    // "08" as 0.
    if (digit >= base) break;
    digits = true;
    result = result * base + digit;
    // Clamping after each digit keeps the next multiplication far inside 64 bits, however long the
    // text is. It also lets callers multiply a count by an item size without overflow.
    if (result > limit) result = limit;
  }
  if (!digits) return false;
  value = negative ? -result : result;
  return true;
}

// Fields are separated by blanks, and double quotes let one field contain blanks or be empty. The
// quotes themselves are not stored.
std::vector<std::string> SplitSymbolLine(const std::string& line) {
  constexpr size_t kMaxFields = 20;
  auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size()) break;
    // Once 19 fields are stored, the remainder becomes the last one as it stands, with inner
    // blanks and quotes kept and only the trailing blanks removed.
    if (fields.size() == kMaxFields - 1) {   // the last field takes the rest
      size_t end = line.size();
      while (end > i && isBlank(line[end - 1])) --end;
      fields.push_back(line.substr(i, end - i));
      break;
    }
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      // Without a closing quote the field runs to the end of the line. `i` then ends up one past
      // the size, which the loop condition accepts as finished.
      if (close == std::string::npos) close = line.size();
      fields.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t start = i;
      while (i < line.size() && !isBlank(line[i])) ++i;
      fields.push_back(line.substr(start, i - start));
    }
  }
  return fields;
}

namespace {

// The values from `kCmdOrg` on are indexes into `kCommandNames`, so both lists must keep the same
// order.
enum Command {
  kCmdNone = -1, kCmdOrg, kCmdCpu, kCmdCode, kCmdVector, kCmdVectab, kCmdAddrtab, kCmdByte,
  kCmdWord, kCmdLong, kCmdString, kCmdSymbol, kCmdComment, kCmdSkip,
};

const char* const kCommandNames[] = {"org",  "cpu",  "code",   "vector", "vectab",
                                     "addrtab", "byte", "word", "long", "string",
                                     "symbol", "comment", "skip"};

int LookupCommand(const std::string& word) {
  for (int i = 0; i < static_cast<int>(std::size(kCommandNames)); ++i) {
    const char* name = kCommandNames[i];
    // Equal lengths are needed before `std::equal`, which would otherwise read past the name. Only
    // the word from the file is lowered, so the table entries must be lower case.
    if (word.size() == std::strlen(name) &&
        std::equal(word.begin(), word.end(), name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return i;
  }
  return kCmdNone;
}

// Reads the next line whole; false at the end of the file.
bool ReadWholeLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line end still counts as a line, while an end of file straight away does
  // not.
  return any;
}

// Reads the file line by line, giving each line's fields to `handle`.
template <typename Handle>
void ForEachSymbolLine(FILE* file, Handle handle) {
  std::string line;
  while (ReadWholeLine(file, line)) {
    size_t comment = line.find(';');
    if (comment != std::string::npos) line.erase(comment);
    std::vector<std::string> fields = SplitSymbolLine(line);
    // Blank and comment-only lines stop here, so `handle` can rely on `fields[0]`.
    if (fields.empty()) continue;
    handle(LookupCommand(fields[0]), fields);
  }
}

// The bounds are inclusive and count the command word itself, so two to three fields mean one or
// two arguments.
bool CountIn(const std::vector<std::string>& fields, size_t low, size_t high) {
  return fields.size() >= low && fields.size() <= high;
}

// Field `index` as a number; fatal `message` when unreadable.
int64_t NumberField(const std::vector<std::string>& fields, size_t index, const char* message) {
  // The caller must have checked the field count, as `index` is not tested here.
  int64_t value = 0;
  if (!ParseNumber(fields[index], value)) ReportError("%s", message);
  return value;
}

// Optional count or length in field `index` (default 1); below 1 is fatal.
int64_t CountField(const std::vector<std::string>& fields, size_t index, const char* message) {
  if (fields.size() <= index) return 1;
  int64_t value = NumberField(fields, index, message);
  if (value < 1) ReportError("%s", message);
  return value;
}

bool InSpace(int64_t address) { return address >= 0 && address < int64_t{kAddressSpace}; }

// Bytes from `address` that stay inside the address space.
uint32_t ClipLength(int64_t address, int64_t length) {
  // `address` must already have passed `InSpace`, which makes the room at least 1. Address $FFFE
  // with length 4 is clipped to 2.
  int64_t room = int64_t{kAddressSpace} - address;
  return static_cast<uint32_t>(length < room ? length : room);
}

void DataCommand(const std::vector<std::string>& fields, uint8_t kind, int addressClass,
                 int64_t bytesPerItem, const char* countMessage, const char* valueMessage) {
  // Both numbers are read before the range test, so an unreadable count is fatal even where an
  // address outside the space would merely be ignored.
  int64_t address = NumberField(fields, 1, valueMessage);
  int64_t count = CountField(fields, 3, countMessage);
  if (!InSpace(address)) return;
  uint32_t length = ClipLength(address, count * bytesPerItem);
  InsertNamed(fields[2], static_cast<uint32_t>(address), length, kind);
  FillLoadedClass(static_cast<uint32_t>(address), addressClass, length);
}

void TableCommand(const std::vector<std::string>& fields, bool vectors) {
  const char* valueMessage = vectors ? "invalid VECTAB value" : "invalid ADDRTAB value";
  const char* countMessage = vectors ? "invalid VECTAB length" : "invalid ADDRTAB length";
  int64_t address = NumberField(fields, 1, valueMessage);
  int64_t count = CountField(fields, 3, countMessage);
  if (!InSpace(address)) return;
  uint32_t length = ClipLength(address, count * 2);
  // The table's own name goes in before its targets are labelled, so an entry that points back at
  // the table finds this name and adds no automatic one.
  InsertNamed(fields[2], static_cast<uint32_t>(address), length, kSymbolWord);
  FillLoadedClass(static_cast<uint32_t>(address), kClassWord, length);
  // A table clipped to an odd length still reads a word for its last byte: length 3 gives offsets
  // 0 and 2.
  for (uint32_t offset = 0; offset < length; offset += 2) {
    uint32_t target = FetchWord(static_cast<uint32_t>(address) + offset);
    if (vectors) {
      PushCodeEntry(target);
      AddCodeLabel(target);
    } else {
      AddDataLabel(target);
    }
  }
}

}  // namespace

void ReadSymbolSettings(FILE* file) {
  ForEachSymbolLine(file, [](int command, const std::vector<std::string>& fields) {
    switch (command) {
      case kCmdNone:
        // `ReportError` does not return, so control cannot fall into the next case.
        ReportError("invalid command \"%s\" in symbol file", fields[0].c_str());
      case kCmdOrg: {
        if (fields.size() != 2) ReportError("incorrect number of ORG arguments");
        int64_t value = NumberField(fields, 1, "invalid ORG value");
        if (!InSpace(value)) ReportError("invalid ORG value");
        // An origin that is already set wins; a later `org` only raises a warning.
        if (Pelto.origin == kNoAddress)
          Pelto.origin = static_cast<uint32_t>(value);
        else
          ReportWarning("org statement in symbol file ignored");
        break;
      }
      case kCmdCpu: {
        if (fields.size() != 2) ReportError("incorrect number of CPU arguments");
        // A non-null `fetch` means that a processor is already chosen.
        if (Pelto.processor.fetch) {
          ReportWarning("cpu statement in symbol file ignored");
          break;
        }
        SelectResult result = SelectProcessor(fields[1].c_str());
        if (result == SelectResult::Unknown)
          ReportError("unknown CPU type \"%s\"", fields[1].c_str());
        if (result == SelectResult::NotBuilt)
          ReportError("CPU type \"%s\" is not supported yet", fields[1].c_str());
        break;
      }
      default:
        break;
    }
  });
}

// Runs the commands that need the loaded image, since `vector` and the table commands fetch words
// from it. Argument counts and numbers are checked strictly, but a command whose address lies
// outside the space is passed over in silence.
void ReadSymbolCommands(FILE* file) {
  ForEachSymbolLine(file, [](int command, const std::vector<std::string>& fields) {
    switch (command) {
      case kCmdCode: {
        if (!CountIn(fields, 2, 3)) ReportError("incorrect number of CODE arguments");
        int64_t address = NumberField(fields, 1, "invalid CODE value");
        if (!InSpace(address)) break;
        PushCodeEntry(static_cast<uint32_t>(address));
        // A given name is inserted even if the address already has symbols, whereas the automatic
        // label is added only where there is none.
        if (fields.size() == 3)
          InsertNamed(fields[2], static_cast<uint32_t>(address), 0, kSymbolCode);
        else
          AddCodeLabel(static_cast<uint32_t>(address));
        break;
      }
      case kCmdVector: {
        if (!CountIn(fields, 2, 4)) ReportError("incorrect number of VECTOR arguments");
        int64_t address = NumberField(fields, 1, "invalid VECTOR value");
        if (!InSpace(address)) break;
        uint32_t pointer = static_cast<uint32_t>(address);
        // Without a name the pointer word gets neither symbol nor class marking, yet its target is
        // still queued as code. The target is named only when a fourth field is present.
        if (fields.size() >= 3) {
          InsertNamed(fields[2], pointer, ClipLength(address, 2), kSymbolWord);
          FillLoadedClass(pointer, kClassWord, 2);
        }
        uint32_t target = FetchWord(pointer);
        PushCodeEntry(target);
        if (fields.size() == 4) InsertNamed(fields[3], target, 0, kSymbolCode);
        break;
      }
      case kCmdVectab:
      case kCmdAddrtab:
        if (!CountIn(fields, 3, 4))
          ReportError(command == kCmdVectab ? "incorrect number of VECTAB arguments"
                                            : "incorrect number of ADDRTAB arguments");
        TableCommand(fields, command == kCmdVectab);
        break;
      case kCmdByte:
        if (!CountIn(fields, 3, 4)) ReportError("incorrect number of BYTE arguments");
        DataCommand(fields, kSymbolByte, kClassByte, 1, "invalid length in BYTE record",
                    "invalid BYTE value");
        break;
      case kCmdWord:
        if (!CountIn(fields, 3, 4)) ReportError("incorrect number of WORD arguments");
        DataCommand(fields, kSymbolWord, kClassWord, 2, "invalid length in WORD record",
                    "invalid WORD value");
        break;
      case kCmdString:
        if (!CountIn(fields, 3, 4)) ReportError("incorrect number of STRING arguments");
        DataCommand(fields, kSymbolString, kClassString, 1, "invalid length in STRING record",
                    "invalid STRING value");
        break;
      case kCmdSymbol: {
        if (fields.size() != 3) ReportError("incorrect number of SYMBOL arguments");
        int64_t address = NumberField(fields, 1, "invalid SYMBOL value");
        if (InSpace(address)) InsertNamed(fields[2], static_cast<uint32_t>(address), 0, kSymbolPlain);
        break;
      }
      case kCmdSkip: {
        if (fields.size() != 3) ReportError("incorrect number of SKIP arguments");
        int64_t address = NumberField(fields, 1, "invalid SKIP address");
        int64_t length = CountField(fields, 2, "invalid SKIP length");
        if (InSpace(address))
          FillAddressClass(static_cast<uint32_t>(address), kClassSkipped, ClipLength(address, length));
        break;
      }
      // These words are in the command table, so the settings pass lets them through and the run
      // ends here instead.
      case kCmdLong:
      case kCmdComment:
        ReportError("command \"%s\" not yet implemented", fields[0].c_str());
      default:
        break;   // org, cpu: settings pass; unknown words were fatal there
    }
  });
}
