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

// Toolbar, menu strip, text-edit mode, hotkeys and the FPS counter.
void DrawMenuStrip();
void DrawToolbar();
void ToolbarStep(int mouse_x, int mouse_y, int left_presses);
void TextEditStep(int mouse_x, int mouse_y);
void HotkeysStep();
void FpsCounterStep(bool drawn);
void BlinkRedrawStep(bool blink_on);

// Debugger panels and the log panel.
void FillPanelFont();
void PlaceLogPanel(int top);
void DrawDebuggerPanels();
void DrawLogPanel();

// ROM library: registration, the view, starting an entry.
void RegisterRomLibrary();
float LibraryFadeFactor();   // the view's horizontal fade, 0.0-1.0
void LibraryViewStep(int mouse_x, int mouse_y);
void LoadLibraryRom(int index);

// Input recording and playback.
void StartPlaybackOf(const std::string& path);
void ClearPlaybackCountdown();

// Sprite files and the sprite editor panel.
void DrawSpriteEditor();
void SaveSprites();
void LoadSprites(const std::string& path);
void ImportSpriteText(const std::string& path);
