#pragma once
// Resources by path without extension ("assets/actors/gorvak/rocket",
// "data/actors/brolo"), mapped to files under the data root. A resource path is
// always relative to the root: absolute paths and ".." parts are refused, so a
// data file cannot reach outside it.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for a relative path without "..", "." or empty parts (a trailing "/"
// is allowed). Refusal is logged by the functions below.
bool is_safe_resource_path(std::string_view res_path);

// The file for a resource path: the path as given when it names a regular
// file, else the path plus each extension in turn (".png" or "png").
// Nothing when no file matches or the path is refused (with a warning).
std::optional<std::filesystem::path> resolve_resource(std::string_view res_path,
                                                      std::initializer_list<const char*> extensions = {});
bool resource_exists(std::string_view res_path, std::initializer_list<const char*> extensions = {});

// The names of the regular files in a resource folder, sorted bytewise.
// Nothing (not an empty list) when the folder cannot be opened, so a caller
// can tell "unable to open" from "empty" and log it in its own words.
std::optional<std::vector<std::string>> list_resource_dir(std::string_view dir);
// The regular files anywhere below a resource folder, as paths relative to it
// ("sprites/claw.png"), sorted bytewise; nothing when the folder cannot be opened.
std::optional<std::vector<std::string>> list_resource_tree(std::string_view dir);

// A whole text file (a UTF-8 byte-order mark is dropped). Nothing when the
// file is missing or unreadable; the caller decides what to log.
std::optional<std::string> read_text_file(const std::filesystem::path& path);
// Writes the bytes to the file (created or replaced) and checks every step,
// the flush to disk included, so a full disk is an error here and not a
// truncated file later. On failure the partial file is removed (when it is a
// regular file), `error` says which step failed and why, and the answer is false.
bool write_file_checked(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
std::optional<std::string> read_text_resource(std::string_view res_path,
                                              std::initializer_list<const char*> extensions = {});

// Caches that can let go of what nothing uses any more register a pruner;
// `prune_caches` runs them all and hands the freed memory back to the system
// (the scene tree does so when a screen or a battle has gone).
void add_cache_pruner(std::function<void()> prune);
void prune_caches();

// Loads each path once. The loader answers null for a failure; failures are
// remembered too (so a missing file is not retried every frame) unless the
// cache is made with RetryFailures.
template <typename T>
class ResourceCache {
 public:
  using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;
  enum class Failures { Remember, Retry };

  explicit ResourceCache(Loader loader, Failures failures = Failures::Remember)
      : loader_(std::move(loader)), failures_(failures) {}

  std::shared_ptr<T> get(std::string_view path) {
    auto it = entries_.find(path);
    if (it != entries_.end()) return it->second;
    std::string key(path);
    std::shared_ptr<T> loaded = loader_ ? loader_(key) : nullptr;
    if (loaded || failures_ == Failures::Remember) entries_[key] = loaded;
    return loaded;
  }
  // True once the path was tried (and kept, loaded or failed).
  bool contains(std::string_view path) const { return entries_.find(path) != entries_.end(); }
  void forget(std::string_view path) {
    auto it = entries_.find(path);
    if (it != entries_.end()) entries_.erase(it);
  }
  void clear() { entries_.clear(); }
  // Drops what only the cache holds; failed paths stay remembered.
  void prune_unused() {
    std::erase_if(entries_, [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
  }
  std::size_t size() const { return entries_.size(); }

 private:
  Loader loader_;
  Failures failures_;
  std::map<std::string, std::shared_ptr<T>, std::less<>> entries_;
};

}  // namespace engine
