// Files carried inside the program. The CMake function suite_embed(target
// NAME [BASE dir] FILES ...) of platform/embed.cmake (defined for every
// folder once platform/ is configured) turns files into a C++ source of the
// target; each file is named by its path relative to BASE (default assets/),
// e.g. "buttons.png" or "roms/Bowling.bin". The generated source registers
// its files at start-up; the header "embed/NAME.h" it writes also
// declares SuiteEmbedRegister_NAME() for an explicit call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct EmbeddedFile {
  const char* name;
  const uint8_t* data;
  size_t size;
};

// Adds files to the lookup table; a name already there is replaced.
void RegisterEmbedded(std::span<const EmbeddedFile> files);
// The bytes of the file of that name (exact case); empty when unknown.
std::span<const uint8_t> FindEmbedded(std::string_view name);
bool HasEmbedded(std::string_view name);
std::vector<std::string> EmbeddedNames();

}  // namespace platform
