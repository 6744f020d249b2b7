#pragma once
// Resources by path without extension ("assets/actors/gorvak/rocket",
// "data/actors/brolo"), mapped to files under the data root. A resource path is
// always relative to the root: absolute paths and ".." parts are refused, so a
// data file cannot reach outside it.
#include <algorithm>
#include <cstdint>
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
// Blocks of at least this size (decoded images, sized copies, surfaces) get
// pages of their own from the system where the heap has no free room for them,
// and give them back when freed. glibc otherwise raises that line to the
// largest block freed so far, and a battle's images and copies grow the heap,
// whose holes stay resident after it.
constexpr std::size_t OWN_PAGES_BLOCK_BYTES = std::size_t{256} << 10;
// Sets that for the process (a window does at its opening); false where the allocator has no such setting.
bool give_large_blocks_own_pages();

// How many heaps the threads of a window share (the first is the main
// thread's): glibc gives each new thread a heap of its own, up to eight per
// core, and the decode threads' heaps each kept a battle's scraps between the
// images that stay cached there (about 5 MB over four heaps). Set with the
// mapping line; false where the allocator has no such setting.
constexpr int THREAD_HEAPS = 2;
bool share_thread_heaps();

// Loads each path once. The loader answers null for a failure; failures are
// remembered too (so a missing file is not retried every frame) unless the
// cache is made with RetryFailures.
//
// With a byte budget (`set_budget`), what nothing else holds stays cached as
// long as the cache's bytes fit the budget: a prune lets go of the least
// recently used of those first, and only as many as it must. Without one, a
// prune drops everything nothing else holds.
template <typename T>
class ResourceCache {
 public:
  using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;
  using Sizer = std::function<std::size_t(const T&)>;
  enum class Failures { Remember, Retry };

  explicit ResourceCache(Loader loader, Failures failures = Failures::Remember)
      : loader_(std::move(loader)), failures_(failures) {}

  std::shared_ptr<T> get(std::string_view path) {
    if (Entry* e = find_entry(path)) return e->value;
    std::string key(path);
    std::shared_ptr<T> loaded = loader_ ? loader_(key) : nullptr;
    if (loaded || failures_ == Failures::Remember) return insert(key, std::move(loaded));
    return loaded;
  }
  // The cached value (null for a remembered failure) without loading; false when the path was never kept.
  bool lookup(std::string_view path, std::shared_ptr<T>& out) {
    Entry* e = find_entry(path);
    if (!e) return false;
    out = e->value;
    return true;
  }
  // Keeps a value loaded elsewhere (another thread, say); a path kept meanwhile keeps its first value,
  // which is answered.
  std::shared_ptr<T> insert(const std::string& path, std::shared_ptr<T> value) {
    auto [it, added] = entries_.try_emplace(path);
    Entry& e = it->second;
    e.last_use = ++clock_;
    if (!added) return e.value;
    e.value = value;  // the caller's copy keeps the new value from making room for itself
    e.bytes = value && sizer_ ? sizer_(*value) : 0;
    bytes_ += e.bytes;
    if (budget_ && bytes_ > *budget_) evict_unused();
    return value;
  }
  // True once the path was tried (and kept, loaded or failed).
  bool contains(std::string_view path) const { return entries_.find(path) != entries_.end(); }
  void forget(std::string_view path) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return;
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
  void clear() {
    entries_.clear();
    bytes_ = 0;
  }
  // Drops what only the cache holds (within the budget, see above); failed paths stay remembered.
  void prune_unused() {
    if (budget_) {
      // What is held now is in use now: it goes last once let go of.
      for (auto& [path, e] : entries_)
        if (held(e)) e.last_use = ++clock_;
      evict_unused();
      return;
    }
    std::erase_if(entries_, [this](auto& entry) {
      if (!entry.second.value || held(entry.second)) return false;
      bytes_ -= entry.second.bytes;
      return true;
    });
  }
  // Sizes values with `sizer` and keeps the cache's bytes within `bytes` where only it holds them.
  void set_budget(std::size_t bytes, Sizer sizer) {
    sizer_ = std::move(sizer);
    budget_ = bytes;
    bytes_ = 0;
    for (auto& [path, e] : entries_) bytes_ += (e.bytes = e.value && sizer_ ? sizer_(*e.value) : 0);
    evict_unused();
  }
  std::size_t size() const { return entries_.size(); }
  // Bytes of the values kept, held by others or not (with a budget; 0 without).
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    std::shared_ptr<T> value;
    std::size_t bytes = 0;
    std::uint64_t last_use = 0;
  };
  static bool held(const Entry& e) { return e.value && e.value.use_count() > 1; }

  Entry* find_entry(std::string_view path) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return nullptr;
    it->second.last_use = ++clock_;
    return &it->second;
  }
  // Least recently used first, until the bytes fit; what others hold stays.
  void evict_unused() {
    if (!budget_ || bytes_ <= *budget_) return;
    std::vector<typename std::map<std::string, Entry, std::less<>>::iterator> idle;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.value && !held(it->second)) idle.push_back(it);
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a->second.last_use < b->second.last_use; });
    for (auto it : idle) {
      if (bytes_ <= *budget_) break;
      bytes_ -= it->second.bytes;
      entries_.erase(it);
    }
  }

  Loader loader_;
  Failures failures_;
  Sizer sizer_;
  std::optional<std::size_t> budget_;
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine
