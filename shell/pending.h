// Calls into parts of morva that are not built yet. Each is a named
// do-nothing (or the plainest safe answer) so the main loop, the loaders and
// the display keep their call sites; each is replaced by the real routine
// once its part exists. The video, sprite, input and sound steps come from
// their own headers as soon as those are there.
#pragma once

#include <string>

#if __has_include("shell/video.h")
#include "shell/video.h"
#else
extern int FrameBackground;
void FillCharacterGenerator();
void RunFrameLines(bool drawn);
#endif

#if __has_include("shell/sprites.h")
#include "shell/sprites.h"
#else
void DrawSpritesAndCollisions(bool drawn);
#endif

#if __has_include("shell/sound.h")
#include "shell/sound.h"
#else
void CreateSoundSamples();
void UpdateSound();
#endif

#if __has_include("shell/input.h")
#include "shell/input.h"
#else
void FillDefaultKeyMap();
void CountJoysticks();
#endif

#include "shell/recording.h"
#include "shell/sprite_editor.h"
#include "shell/library.h"
#include "shell/panels.h"
#include "shell/toolbar.h"
