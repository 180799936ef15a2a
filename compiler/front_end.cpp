// Pass 0 and the loop pass: source text to the statement list.
//
// Pass 0 lower-cases each line, drops comments and blanks (outside double
// quotes), cuts lines at ":" and if-lines into their pieces, and marks every
// entry with one "+" per open if level, ">" for if pieces, "$" for an
// assignment and "#" for a label. The loop pass then rewrites repeat/until/
// forever and while/wend into labels, jumps and one-line ifs.
#include <cctype>
#include <string>

#include "compiler/compiler.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Appends one entry; false (with an error) when the list is full or the
// entry is nested too deeply.
bool Append(std::vector<std::string>& out, int level, std::string_view mark, std::string_view text) {
  if (level > kMaxLevel) {
    ReportError("Code Error - Too many nested blocks! ");
    return false;
  }
  if (static_cast<int>(out.size()) >= kMaxStatements) {
    ReportError("Code Error - Too many statements! ");
    return false;
  }
  std::string entry(static_cast<size_t>(level), '+');
  entry += mark;
  entry += text;
  out.push_back(std::move(entry));
  return true;
}

// Cuts an if-line into its pieces at "and", "or", "not", "then" and ":"
// (outside double quotes). Gives false after an error; `block_if` tells
// whether the line had no "then".
bool SplitIfLine(std::string_view line, int level, std::vector<std::string>& out, bool& block_if) {
  std::string piece;
  int thens = 0;
  bool quoted = false;
  auto flush = [&](bool marked) {
    if (piece.empty()) return true;
    bool ok = Append(out, level + thens, marked ? ">" : "", piece);
    piece.clear();
    return ok;
  };
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      std::string_view at = line.substr(i);
      if (c == ':') {
        if (!flush(false)) return false;
        ++i;
        continue;
      }
      if (StartsWith(at, "then")) {
        if (!flush(true) || !Append(out, level + thens, ">", "then")) return false;
        ++thens;
        i += 4;
        continue;
      }
      bool cut = false;
      for (std::string_view word : {"and", "or", "not"}) {
        if (StartsWith(at, word)) {
          if (!flush(true)) return false;
          piece = word;
          i += word.size();
          cut = true;
          break;
        }
      }
      if (cut) continue;
    }
    piece += c;
    ++i;
  }
  block_if = thens == 0;
  if (block_if) return flush(true) && Append(out, level, ">", "then");
  return flush(false);
}

std::string CleanLine(std::string_view raw) {
  std::string line;
  bool quoted = false;
  for (char c : raw) {
    if (c == '\r') continue;
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) continue;
    line += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return line;
}

bool IsComment(std::string_view raw) {
  size_t start = raw.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return true;
  std::string head;
  for (char c : raw.substr(start, 3)) head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head[0] == '\'' || head[0] == ';' || head[0] == '/' || StartsWith(head, "rem");
}

}  // namespace

bool ReadSource(std::string_view source) {
  auto& out = Compiler.Statements;
  out.clear();
  int block_level = 0;
  size_t pos = 0;
  while (pos < source.size() && !Compiler.ErrorShown) {
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(pos, end - pos);
    pos = end + 1;
    if (IsComment(raw)) continue;
    std::string line = CleanLine(raw);
    if (line.empty()) continue;
    Compiler.CurrentEntry = line;
    if (line[0] == '.') line[0] = '#';
    if (line == "endif") {
      if (block_level == 0) {
        ReportError("Code Error - Endif without if! ");
        break;
      }
      --block_level;
      Append(out, block_level, ">", "endif");
      continue;
    }
    if (StartsWith(line, "if")) {
      bool block_if = false;
      if (SplitIfLine(line, block_level, out, block_if) && block_if) ++block_level;
      continue;
    }
    // Statements cut at ":" outside quotes; the last one marked when it assigns.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ':' && !quoted) {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      if (parts[k].empty()) continue;
      const bool mark = k + 1 == parts.size() && parts[k].find('=') != std::string::npos;
      if (!Append(out, block_level, mark ? "$" : "", parts[k])) break;
    }
  }
  return !Compiler.ErrorShown;
}

bool RunLoopPass() {
  std::vector<std::string> out;
  out.reserve(Compiler.Statements.size());
  int k = 0;
  int w = 0;
  bool repeat_open = false;  // loops of one kind do not nest: a closing word needs an open loop
  bool while_open = false;
  for (const std::string& entry : Compiler.Statements) {
    if (Compiler.ErrorShown) break;
    Compiler.CurrentEntry = entry;
    std::string_view s = entry;
    if (!s.empty() && s[0] == '$') s.remove_prefix(1);
    const std::string ks = std::to_string(k);
    const bool closes_repeat = entry == "forever" || StartsWith(s, "until");
    if (closes_repeat && !repeat_open) {
      ReportError(entry == "forever" ? "Code Error - Forever without repeat! " : "Code Error - Until without repeat! ");
      break;
    }
    if (StartsWith(s, "wend") && !while_open) {
      ReportError("Code Error - Wend without while! ");
      break;
    }
    if (entry == "repeat") {
      ++k;
      repeat_open = true;
      Append(out, 0, "", "#auto_created_label" + std::to_string(k));
    } else if (entry == "forever") {
      repeat_open = false;
      Append(out, 0, "", "gotoauto_created_label" + ks);
    } else if (StartsWith(s, "until")) {
      repeat_open = false;
      std::string line = "if" + std::string(s.substr(5)) + "thengotoauto_created_exit_until" + ks;
      bool block_if = false;
      if (SplitIfLine(line, 0, out, block_if)) {
        Append(out, 0, "", "gotoauto_created_label" + ks);
        Append(out, 0, "", "#auto_created_exit_until" + ks);
      }
    } else if (StartsWith(s, "while")) {
      ++w;
      while_open = true;
      Append(out, 0, "", "#auto_created_label_while" + std::to_string(w));
    } else if (StartsWith(s, "wend")) {
      while_open = false;
      Append(out, 0, "", "gotoauto_created_label_while" + std::to_string(w));
    } else {
      Append(out, 0, "", entry);
    }
  }
  Compiler.Statements = std::move(out);
  return !Compiler.ErrorShown;
}
