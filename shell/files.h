// The one road by which a file enters morva: the open dialog, the dispatcher
// that picks a loader by the name's last four characters, and the cartridge
// ROM image loader with its 4 KB block mapping. Loaders never write outside
// console memory $0000-$7FFF whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Asks for a file and loads it; a cancelled dialog changes nothing.
void OpenFileDialog();

// Loads a file by its extension: .udg/.eap sprites, .txt Console BASIC,
// .rec a recording, .asm assembler source, .sna a snapshot, else a ROM image.
void LoadFile(const std::string& path);

// The last four characters of a name in lower case (the whole name when shorter).
std::string FileExtension(const std::string& path);

// Lays a ROM image into console memory by the 4 KB block mapping (file $0000-$0FFF
// at $0000, $1000-$1FFF at $2000 and again at $4000, the rest from $4000 on) and
// sets `RomSize` (at most $4000). Fewer than 2 bytes load nothing. Memory is not
// cleared here; `LoadFile` clears it and resets the console first.
void PlaceRomImage(const uint8_t* data, size_t size);

// The ROM image loader: reads the file and places it; false when it cannot be read.
bool LoadRomImage(const std::string& path);

// Writes a whole file through a temporary beside it that is synced and renamed
// over it, so a failed write leaves any old file as it was. A failure is logged
// ("ERR:Cannot write file " + path) and written to standard error with its
// reason, which `error` also receives; false then.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Tells the user that a save they asked for failed: a message box with the
// file's name and the reason.
void ReportFailedSave(const std::string& path, const std::string& error);
