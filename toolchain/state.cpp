/*
 * Owns the single global toolchain state and the line list, symbol table and message latch that
 * work on it. A run begins with BeginToolchainRun, which re-arms the latch; after that only the
 * first ToolchainMessage reaches the dialog. The list keeps Lines, EquFlags and Count in step, and
 * a full list or table refuses the entry with false or -1.
 */
#include "platform/dialogs.h"
#include "toolchain/toolchain.h"

ToolchainState Toolchain;

void AsmLines::Clear() {
  Lines.clear();
  EquFlags.clear();
  Count = 0;
}

bool AsmLines::Append(const std::string& line) {
  if (static_cast<int>(Lines.size()) >= toolchain::kMaxAsmLines) return false;
  Lines.push_back(line);
  EquFlags.push_back(0);
  Count = static_cast<int>(Lines.size());
  return true;
}

void AsmSymbols::Clear() {
  names_.clear();
  values_.clear();
  index_.clear();
}

int AsmSymbols::Find(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

int AsmSymbols::Add(const std::string& name, int value) {
  if (Count() >= toolchain::kMaxSymbols) return -1;
  const int index = Count();
  names_.push_back(name);
  values_.push_back(value);
  index_.emplace(name, index);
  return index;
}

void ResetToolchainState() {
  // The debug callback is saved first because assigning a fresh state would drop it.
  auto* debug = Toolchain.DebugOutput;
  Toolchain = ToolchainState{};
  Toolchain.DebugOutput = debug;
}

void ToolchainMessage(const std::string& text) {
  if (Toolchain.MessageShown) return;
  Toolchain.MessageShown = true;
  platform::dialogs().Message(text, "morva");
}

void BeginToolchainRun() { Toolchain.MessageShown = false; }

void ToolchainDebug(const std::string& line) {
  if (Toolchain.DebugOutput != nullptr) Toolchain.DebugOutput(line);
}
