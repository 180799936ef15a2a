/*
 * Builds a silent sample buffer, taking a negative length or rate as zero.
 */
#include "platform/audio.h"

#include <algorithm>

namespace platform {

Sample MakeSample(int length, int rate) {
  Sample s;
  s.data.assign(static_cast<size_t>(std::max(0, length)), uint8_t{128});
  s.rate = std::max(0, rate);
  return s;
}

}  // namespace platform
