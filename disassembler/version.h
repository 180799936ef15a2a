// Title and version of pelto as the banner and the output header show them.
#pragma once

constexpr const char* kPeltoTitle = "Pelto object code disassembler";
constexpr int kPeltoMajor = 1;
constexpr int kPeltoMinor = 20;
constexpr const char* kPeltoDate = "Apr  2 1998";
