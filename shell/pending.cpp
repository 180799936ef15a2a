#include "shell/pending.h"

// Stand-ins for steps whose headers are not there yet; they go away by themselves.
#if !__has_include("shell/video.h")
int FrameBackground = 0;
void FillCharacterGenerator() {}
void RunFrameLines(bool) {}
#endif

#if !__has_include("shell/sprites.h")
void DrawSpritesAndCollisions(bool) {}
#endif

#if !__has_include("shell/sound.h")
void CreateSoundSamples() {}
void UpdateSound() {}
#endif

#if !__has_include("shell/input.h")
void FillDefaultKeyMap() {}
void CountJoysticks() {}
#endif
