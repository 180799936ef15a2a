/*
 * Builds the table of console commands from text and expands statements into assembler lines with
 * it. Loading clears Toolchain.Macros, then appends the embedded defaults and after them the
 * optional user file, so both share one table and one command limit. Expansion reads that table in
 * order, evaluates the statement's argument where a body line asks for it and passes each finished
 * row to the compiler's EmitCode. The table must be loaded before statements are expanded.
 */
#include "toolchain/macros.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "embed/toolchain_files.h"
#include "platform/appdir.h"
#include "platform/embed.h"
#include "toolchain/assembler.h"
#include "toolchain/compiler.h"
#include "toolchain/text.h"
#include "toolchain/toolchain.h"

using namespace toolchain;

namespace {

constexpr const char* kDefaultFile = "morva commands.txt";
constexpr int kMaxMacroFileLines = 65536;

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

void LoadMacroText(std::string_view text, const std::string& file_name) {
  std::vector<std::string> lines;
  if (SplitLines(text, kMaxMacroFileLines, lines) != ReadResult::Ok) {
    ToolchainMessage("Code Error - Macro file too large!  " + file_name);
    return;
  }
  auto& macros = Toolchain.Macros;
  MacroCommand* current = nullptr;   // body lines go nowhere before a named heading
  for (const std::string& raw : lines) {
    const std::string line = Trim(ToUpper(raw));
    // Tested on the untrimmed line, so only a "#" in the first column starts a command; an
    // indented one is body text. "# cls" defines CLS.
    if (!raw.empty() && raw[0] == '#') {
      // Cleared before the name is checked, so the body under a nameless heading is dropped and
      // not added to the previous command.
      current = nullptr;
      const std::string name = Trim(line.substr(1));
      if (name.empty()) continue;
      if (static_cast<int>(macros.size()) >= kMaxMacroCommands) {
        ToolchainMessage("Code Error - Macro file too large!  " + file_name + ": more than " +
                         std::to_string(kMaxMacroCommands) + " commands");
        return;
      }
      macros.push_back({name, {}});
      current = &macros.back();
    } else if (!line.empty() && current != nullptr) {
      if (static_cast<int>(current->Body.size()) >= kMaxMacroBodyLines) {
        ToolchainMessage("Code Error - Macro file too large!  " + current->Name + ": more than " +
                         std::to_string(kMaxMacroBodyLines) + " lines");
        // Only the surplus lines are lost and later commands still load, whereas too many commands
        // end the loading of this text.
        continue;
      }
      current->Body.push_back(line);
    }
  }
}

}  // namespace

void LoadMacroFileFrom(const std::string& modules_path) {
  SuiteEmbedRegister_toolchain_files();
  BeginToolchainRun();
  Toolchain.Macros.clear();
  Toolchain.Macros.reserve(kMaxMacroCommands);   // keeps `current` valid while loading
  const auto bytes = platform::FindEmbedded(kDefaultFile);
  LoadMacroText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                kDefaultFile);
  std::error_code error;
  // The error_code form reports a failed lookup as false instead of throwing; the defaults then
  // stand alone.
  if (modules_path.empty() || !std::filesystem::is_regular_file(modules_path, error)) return;
  std::string text;
  {
    std::ifstream in(modules_path, std::ios::binary);
    if (!in) return;
    constexpr std::streamsize kLimit = 16 << 20;
    char buffer[65536];
    while (in) {
      in.read(buffer, sizeof buffer);
      // The last read usually comes up short and sets the fail state; gcount still gives its
      // bytes, which are added before the loop ends.
      text.append(buffer, static_cast<size_t>(in.gcount()));
      if (static_cast<std::streamsize>(text.size()) > kLimit) {
        ToolchainMessage("Code Error - Macro file too large!  modules.txt");
        // Nothing of an oversized user file is used, but the embedded commands stay loaded.
        return;
      }
    }
  }
  LoadMacroText(text, "modules.txt");
}

void LoadMacroFile() { LoadMacroFileFrom(platform::AppDir() + "/bin/modules.txt"); }

void EmitAsmLine(const std::string& line) {
  if (Toolchain.CodePass != 3) return;
  if (Toolchain.AsmLineList.Count >= kMaxGeneratedLines || !Toolchain.AsmLineList.Append(line))
    ToolchainMessage("Code Error - Source too long!  more than " +
                     std::to_string(kMaxGeneratedLines) + " assembler lines");
}

bool ExpandCommands(const std::string& statement) {
  bool matched = false;
  // There is no stop at the first match: with commands CLS and CLSALL, the statement "CLSALL"
  // expands both, in table order. A user command named like a default therefore adds to it and
  // does not replace it.
  for (const MacroCommand& command : Toolchain.Macros) {
    if (!statement.starts_with(command.Name)) continue;
    matched = true;
    const std::string argument = statement.substr(command.Name.size());
    for (const std::string& body : command.Body) {
      // Works on a copy, as the stored body is needed again for later statements and passes.
      std::string row = body;
      if (row.ends_with("EXPRESSION")) {
        const int value = EvalOperand(argument);
        // Cuts the ten letters of "EXPRESSION". "LODI,R0 EXPRESSION" becomes "LODI,R0 $05" for the
        // immediate value 5, and "LODA,R0 $18D0" for a variable at $18D0.
        row.resize(row.size() - 10);
        if (Toolchain.ImmediateFlag == 1) {
          row += "$" + Hex(value, 2);
        } else {
          // A variable: the immediate instruction becomes its absolute form.
          row += "$" + Hex(value, 4);
          if (row.size() >= 4 && row[3] == 'I')
            row[3] = 'A';
          else
            ToolchainMessage("Syntax Error - Bad operand!  " + statement);
        }
      }
      EmitCode(row);
    }
  }
  return matched;
}
