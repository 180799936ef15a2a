// The filter-list format shared by the dialog backends.
#include <algorithm>
#include <cctype>

#include "platform/dialogs.h"

namespace platform {

namespace {
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Cuts the text at each ';' into description:extensions groups. "Pictures:*.PNG,jpg;All:*" gives
// Pictures with png and jpg, then All with *. Groups without a colon or a usable extension are
// dropped.
std::vector<FileFilter> ParseFilters(std::string_view spec) {
  std::vector<FileFilter> out;
  while (!spec.empty()) {
    size_t semi = spec.find(';');
    std::string_view group = spec.substr(0, semi);
    spec = semi == std::string_view::npos ? std::string_view{} : spec.substr(semi + 1);
    // The last colon divides the group, so a description may contain colons itself.
    size_t colon = group.rfind(':');
    if (colon == std::string_view::npos) continue;
    FileFilter f;
    f.description = Trim(group.substr(0, colon));
    std::string_view exts = group.substr(colon + 1);
    while (!exts.empty()) {
      size_t comma = exts.find(',');
      std::string e = Lower(Trim(exts.substr(0, comma)));
      exts = comma == std::string_view::npos ? std::string_view{} : exts.substr(comma + 1);
      // Strips leading stars and dots, so "*.png" becomes "png"; a lone "*" is kept as the match
      // for everything.
      while (!e.empty() && (e.front() == '*' || e.front() == '.') && e != "*") {
        if (e == "*.*") { e = "*"; break; }
        e.erase(0, 1);
      }
      if (!e.empty() && std::find(f.extensions.begin(), f.extensions.end(), e) == f.extensions.end())
        f.extensions.push_back(e);
    }
    if (!f.extensions.empty()) out.push_back(std::move(f));
  }
  return out;
}

bool FilterMatches(const FileFilter& filter, std::string_view path) {
  // The folder part goes first, so a dot in "a.b/readme" is not taken for an extension; that name
  // matches only "*".
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string_view::npos ? std::string{} : Lower(std::string(name.substr(dot + 1)));
  // Only the path's extension is lowered here, so the filter's must already be in the lower-case,
  // dotless form that ParseFilters gives.
  for (const std::string& e : filter.extensions)
    if (e == "*" || (!ext.empty() && e == ext)) return true;
  return false;
}

}  // namespace platform
