// Memory image, address classes and code threading. Threading pops the newest
// entry point and follows its path instruction by instruction until the flow
// ends or it meets code, data or a skipped byte; each byte becomes code at
// most once, so the work is linear in the loaded length.
#include "disassembler/image.h"

#include <algorithm>

#include "disassembler/report.h"
#include "disassembler/state.h"

// Callers add offsets without checking them, so the bound test has to sit here: a word fetched at
// $FFFF takes its second byte from $10000, which gives 0.
uint8_t ReadImageByte(uint32_t address) {
  return address < kAddressSpace ? Pelto.image[address] : 0;
}

int GetAddressClass(uint32_t address) {
  return address < kAddressSpace ? Pelto.classes[address] : int{kClassSkipped};
}

void SetAddressClass(uint32_t address, int addressClass) {
  if (address < kAddressSpace) Pelto.classes[address] = static_cast<uint8_t>(addressClass);
}

void FillAddressClass(uint32_t start, int addressClass, uint64_t count) {
  if (start >= kAddressSpace) return;
  uint64_t end = start + count;
  if (end > kAddressSpace) end = kAddressSpace;
  for (uint64_t address = start; address < end; ++address)
    Pelto.classes[address] = static_cast<uint8_t>(addressClass);
}

void FillLoadedClass(uint32_t start, int addressClass, uint64_t count) {
  // Intersects the request with the loaded bytes. With origin $0100 and 30 bytes loaded, a request
  // for 32 bytes from $0110 gives first $0110 and end $011E, so 14 bytes are marked; ranges that
  // do not meet leave first >= end and mark nothing.
  uint64_t first = std::max<uint64_t>(start, Pelto.origin);
  uint64_t end = std::min<uint64_t>(uint64_t{start} + count, uint64_t{Pelto.origin} + Pelto.inputLength);
  if (first < end) FillAddressClass(static_cast<uint32_t>(first), addressClass, end - first);
}

void ClearImage() { Pelto.image.fill(0); }

void ClearAddressClasses() {
  Pelto.classes.fill(kClassSkipped);
  Pelto.codeEntries.clear();
}

void LoadImage(FILE* input, uint32_t origin, uint32_t length) {
  if (length == 0) return;
  // The room is found by subtraction because origin + length could wrap in 32 bits; the test
  // before it keeps the subtraction from going below zero. Origin $FFF0 leaves room for 16 bytes.
  if (origin >= kAddressSpace || length > kAddressSpace - origin) ReportError("origin too high");
  if (std::fread(Pelto.image.data() + origin, 1, length, input) != length)
    ReportError("premature end of file");
}

uint32_t FetchWordBigEndian(uint32_t address) {
  return (ReadImageByte(address) << 8) | ReadImageByte(address + 1);
}

int32_t FetchSignedWordBigEndian(uint32_t address) {
  return static_cast<int16_t>(FetchWordBigEndian(address));
}

uint32_t FetchWordLittleEndian(uint32_t address) {
  return ReadImageByte(address) | (ReadImageByte(address + 1) << 8);
}

uint32_t FetchWord(uint32_t address) {
  return Pelto.processor.bigEndian ? FetchWordBigEndian(address) : FetchWordLittleEndian(address);
}

void PushCodeEntry(uint32_t address) {
  int addressClass = GetAddressClass(address);
  if (addressClass == kClassCode) return;
  if (addressClass != kClassUnknown) {
    PrintNote("Ignoring non-ROM code entry point %04X\n", address);
    return;
  }
  if (Pelto.codeEntries.size() >= kMaxCodeEntries) ReportError("code threading entry table full");
  Pelto.codeEntries.push_back(address);
}

namespace {

void NoteInvalidInstruction(uint32_t address, unsigned length) {
  if (length < 1) length = 1;
  if (length > 5) length = 5;
  PrintNote("Invalid %u byte instruction", length);
  for (unsigned i = 0; i < length; ++i) PrintNote(" %02X", ReadImageByte(address + i));
  PrintNote(" at address %04X\n", address);
}

void FollowPath(uint32_t address) {
  const ProcessorDescriptor& cpu = Pelto.processor;
  for (;;) {
    int addressClass = GetAddressClass(address);
    // Not an error: the path has joined one already followed, as at the end of a loop, so it stops
    // without a note.
    if (addressClass == kClassCode) return;
    if (addressClass != kClassUnknown) {
      PrintNote("Premature end of thread at address %04X\n", address);
      return;
    }
    OpcodeEntry entry{};
    uint32_t operandAddress = cpu.fetch(address, entry);
    unsigned length = entry.length ? entry.length : 1;
    // The whole instruction must still be unknown before any of it is marked. If the third byte of
    // a three-byte instruction is already data or code, none of the three becomes code.
    for (unsigned i = 1; i < length; ++i) {
      if (GetAddressClass(address + i) != kClassUnknown) {
        PrintNote("Premature end of thread at address %04X\n", address);
        return;
      }
    }
    // Tested before the marking, so the bytes of an undefined opcode stay unknown and are later
    // written as data.
    if (entry.flags == 0) {
      NoteInvalidInstruction(address, length);
      return;
    }
    // Marking comes before the branches are followed, so a branch back to this same instruction
    // finds code and PushCodeEntry drops it.
    FillAddressClass(address, kClassCode, length);
    cpu.followBranches(address, operandAddress, entry);
    if (entry.flags & kFlowEnds) return;
    address += length;
  }
}

}  // namespace

void ThreadCode() {
  PrintNote("Threading code...\n");
  if (Pelto.codeEntries.empty()) ReportError("need at least one code entry point");
  // followBranches pushes new targets onto this same stack while the loop runs. The loop still
  // ends, because each instruction followed turns unknown bytes into code and a path that meets
  // code stops.
  while (!Pelto.codeEntries.empty()) {
    uint32_t address = Pelto.codeEntries.back();
    Pelto.codeEntries.pop_back();
    FollowPath(address);
  }
}
