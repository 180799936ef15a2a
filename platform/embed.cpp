/*
 * Keeps one process-wide table from file name to bytes, filled by registration and searched by
 * name, with each access made under the table's lock.
 */
#include "platform/embed.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
struct Registry {
  std::mutex lock;
  // The spans only point at the registered bytes, which must outlive the table; std::less<> lets a
  // string_view be looked up without building a string.
  std::map<std::string, std::span<const uint8_t>, std::less<>> files;
};
Registry& Files() {
  static Registry r;  // built on first use, so static registrars may run in any order
  return r;
}
}  // namespace

void RegisterEmbedded(std::span<const EmbeddedFile> files) {
  Registry& r = Files();
  std::lock_guard<std::mutex> g(r.lock);
  for (const EmbeddedFile& f : files)
    if (f.name != nullptr) r.files[f.name] = std::span<const uint8_t>(f.data, f.size);
}

std::span<const uint8_t> FindEmbedded(std::string_view name) {
  Registry& r = Files();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.files.find(name);
  // An empty span can also be a registered file of size 0; HasEmbedded tells the two apart.
  return it == r.files.end() ? std::span<const uint8_t>{} : it->second;
}

bool HasEmbedded(std::string_view name) {
  Registry& r = Files();
  std::lock_guard<std::mutex> g(r.lock);
  return r.files.find(name) != r.files.end();
}

std::vector<std::string> EmbeddedNames() {
  Registry& r = Files();
  std::lock_guard<std::mutex> g(r.lock);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : r.files) names.push_back(name);
  return names;
}

}  // namespace platform
