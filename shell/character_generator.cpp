/*
 * Hands out the linked-in character array as a span, without copying it.
 */
#include "shell/character_generator.h"

#include "shell/video.h"

extern const uint8_t kMorvaCharacterFile[kCharacterFileSize];

std::span<const uint8_t> CharacterFileBytes() {
  return {kMorvaCharacterFile, static_cast<size_t>(kCharacterFileSize)};
}
