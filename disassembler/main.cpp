// pelto: object-code disassembler for twelve 8-bit processors.
#include <cstdio>

#include "disassembler/driver.h"

int main(int argc, char** argv) { return RunPelto(argc, argv, stdout, stderr); }
