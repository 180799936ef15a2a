// The memory image of pelto: 65,536 bytes indexed by address, one address
// class per address, the code-entry stack and the code threading that walks
// the program from its entry points. Addresses at or past $10000 read as
// skipped bytes of value 0; writes to them are ignored.
#pragma once

#include <cstdint>
#include <cstdio>

enum AddressClass : uint8_t {
  kClassSkipped = 0,   // not loaded, or left out by `skip`; never written
  kClassUnknown = 1,   // loaded, not known to be code or data
  kClassCode = 2,
  kClassByte = 4,
  kClassWord = 5,
  kClassString = 6,
};

uint8_t ReadImageByte(uint32_t address);
int GetAddressClass(uint32_t address);
void SetAddressClass(uint32_t address, int addressClass);
// Sets `count` classes from `start` on, stopping at the end of the space.
void FillAddressClass(uint32_t start, int addressClass, uint64_t count);
// The same over the loaded bytes (origin .. origin+length-1) among them only:
// what the symbol file marks outside the file stays skipped, so no byte past
// the file is ever written.
void FillLoadedClass(uint32_t start, int addressClass, uint64_t count);

void ClearImage();
void ClearAddressClasses();   // every address skipped, entry stack empty
// Reads `length` bytes into the image at `origin` with one read; a short read
// is fatal "premature end of file".
void LoadImage(FILE* input, uint32_t origin, uint32_t length);

// Word at `address` in the current processor's byte order.
uint32_t FetchWord(uint32_t address);
uint32_t FetchWordBigEndian(uint32_t address);
int32_t FetchSignedWordBigEndian(uint32_t address);
uint32_t FetchWordLittleEndian(uint32_t address);

// Offers an entry point for threading: known code is ignored, a non-unknown
// class gives a note, the 1,000th pending entry is fatal.
void PushCodeEntry(uint32_t address);
// Follows every pushed path, marking what it reaches as code.
void ThreadCode();
