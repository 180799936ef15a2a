/*
 * Defines the process's single processor state and console memory.
 */
#include "cpu/cpu.h"

CpuState Cpu;
// Zero-filled at startup, as static storage.
uint8_t ConsoleMemory[console::kMemorySize];
