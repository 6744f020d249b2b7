/*
 * Maps resource paths to files under the data root, and lists, reads and writes files. Resource
 * paths pass a check of their text in under_root before the disk is touched; read_text_file and
 * write_file_checked take plain file paths and skip it. File errors come back as nullopt or false
 * instead of exceptions. The rest deals with memory: prune_caches runs the registered pruners and
 * then trims the heap, and two malloc settings apply under glibc only.
 */
#include "engine/core/resources.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& p) {
  // The error code overload makes a missing or unreachable path answer false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The path under the data root, or nothing (logged) for a refused path.
std::optional<fs::path> under_root(std::string_view res_path) {
  if (!is_safe_resource_path(res_path)) {
    log_warning(strfmt("Resources: refused resource path \"%.*s\"", static_cast<int>(res_path.size()),
                       res_path.data()));
    return std::nullopt;
  }
  return data_root() / fs::path(res_path);
}

}  // namespace

bool is_safe_resource_path(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos)
    return false;
  // Drops one slash only: "a/" passes as "a", while "a//" leaves "a/", whose empty last part is
  // refused.
  if (p.back() == '/') p.remove_suffix(1);
  while (true) {
    std::size_t slash = p.find('/');
    std::string_view part = p.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    p.remove_prefix(slash + 1);
  }
}

std::optional<fs::path> resolve_resource(std::string_view res_path, std::initializer_list<const char*> extensions) {
  std::optional<fs::path> base = under_root(res_path);
  if (!base) return std::nullopt;
  // An exact file name wins over every extension.
  if (is_file(*base)) return base;
  for (const char* ext : extensions) {
    std::string suffix = (ext[0] == '.') ? std::string(ext) : "." + std::string(ext);
    fs::path candidate = *base;
    // Appends plain text; replace_extension would turn "rocket.v2" into "rocket.png" instead of
    // "rocket.v2.png".
    candidate += suffix;
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool resource_exists(std::string_view res_path, std::initializer_list<const char*> extensions) {
  return resolve_resource(res_path, extensions).has_value();
}

std::optional<std::vector<std::string>> list_resource_dir(std::string_view dir) {
  std::optional<fs::path> folder = under_root(dir);
  if (!folder) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    // A separate code, so an entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  // A failed increment turns the iterator into the end iterator, so the loop just stops; this
  // check keeps a cut-off listing from passing as a full one.
  if (ec) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<std::string>> list_resource_tree(std::string_view dir) {
  std::optional<fs::path> folder = under_root(dir);
  if (!folder) return std::nullopt;
  std::error_code ec;
  fs::recursive_directory_iterator it(*folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    std::error_code type_ec;
    // Works on the text of the two paths without asking the disk, and writes "/" between parts on
    // every platform.
    if (it->is_regular_file(type_ec)) names.push_back(it->path().lexically_relative(*folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> read_text_file(const fs::path& path) {
  // Turns away folders and pipes, which some systems let a stream open.
  if (!is_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

bool write_file_checked(const fs::path& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const char* step, int err) {
    if (error) *error = strfmt("%s: %s", step, std::strerror(err));
    return false;
  };
  // O_TRUNC empties an existing file at once, so its old content is gone even when a later step
  // fails.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open", errno);
  const char* step = nullptr;
  int err = 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    // A signal came before any byte was written; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so ENOSPC stands in as the reason; leaving the loop also
      // keeps it from spinning.
      step = "write", err = n < 0 ? errno : ENOSPC;
      break;
    }
    // write may take fewer bytes than offered: if 4 of 10 went out, the next round offers the
    // other 6.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  struct stat st {};
  // Asked while the descriptor is open, so that the cleanup below removes regular files only and
  // never a device node.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Devices and pipes cannot be flushed to disk; that is no failure.
  if (!step && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) step = "flush", err = errno;
  // Closes on success and failure alike, and can itself report a late write error; an earlier
  // failed step keeps its place in the message.
  if (::close(fd) != 0 && !step) step = "close", err = errno;
  if (!step) return true;
  if (regular) ::unlink(path.c_str());
  return fail(step, err);
}

std::optional<std::string> read_text_resource(std::string_view res_path, std::initializer_list<const char*> extensions) {
  std::optional<fs::path> file = resolve_resource(res_path, extensions);
  if (!file) return std::nullopt;
  return read_text_file(*file);
}

namespace {
std::vector<std::function<void()>>& pruners() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}
}  // namespace

// Nothing takes a pruner off the list, so whatever it captures must live as long as prune_caches
// may be called.
void add_cache_pruner(std::function<void()> prune) { pruners().push_back(std::move(prune)); }

bool give_large_blocks_own_pages() {
#ifdef __GLIBC__
  // mallopt answers 1 for success. The threshold is 256 << 10, or 262144 bytes, and setting it
  // also stops glibc from adjusting it by itself.
  return mallopt(M_MMAP_THRESHOLD, static_cast<int>(OWN_PAGES_BLOCK_BYTES)) == 1;
#else
  return false;
#endif
}

bool share_thread_heaps() {
#ifdef __GLIBC__
  // The cap limits the making of new arenas and does not remove existing ones, so it belongs
  // before the threads start.
  return mallopt(M_ARENA_MAX, THREAD_HEAPS) == 1;
#else
  return false;
#endif
}

void prune_caches() {
  // Pruners run before the trim, which can only return memory that is already free. A pruner must
  // not call add_cache_pruner, as growing the list would invalidate this loop.
  for (const auto& prune : pruners()) prune();
#ifdef __GLIBC__
  // malloc keeps freed pages for reuse; a battle's worth of them would stay resident.
  malloc_trim(0);
#endif
}

}  // namespace engine
