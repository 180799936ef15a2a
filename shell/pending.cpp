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

void DrawMenuStrip() {}
void DrawToolbar() {}
void ToolbarStep(int, int, int) {}
void TextEditStep(int, int) {}
void HotkeysStep() {}
void FpsCounterStep(bool) {}
void BlinkRedrawStep(bool) {}

void FillPanelFont() {}
void PlaceLogPanel(int) {}
void DrawDebuggerPanels() {}
void DrawLogPanel() {}

void RegisterRomLibrary() {}
float LibraryFadeFactor() { return 0.0f; }
void LibraryViewStep(int, int) {}
void LoadLibraryRom(int) {}

void StartPlaybackOf(const std::string&) {}
void ClearPlaybackCountdown() {}

void DrawSpriteEditor() {}
void SaveSprites() {}
void LoadSprites(const std::string&) {}
void ImportSpriteText(const std::string&) {}
