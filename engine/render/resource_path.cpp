/*
 * Resolves a resource path to an existing regular file, taking relative paths from a data root
 * looked up on each call.
 */
#include "engine/render/resource_path.hpp"

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
std::filesystem::path render_data_root() {
  if (const char* env = std::getenv("ARENA_DATA_ROOT"); env && *env) return env;
  return ARENA_DATA_ROOT;
}
}  // namespace

std::string find_resource_file(const std::string& path, std::initializer_list<const char*> extensions) {
  namespace fs = std::filesystem;
  // With an error code passed, a failed lookup counts as no match instead of throwing.
  std::error_code ec;
  fs::path p(path);
  if (p.is_relative()) p = render_data_root() / p;
  if (fs::is_regular_file(p, ec)) return p.string();
  for (const char* ext : extensions) {
    fs::path candidate = p;
    // Appends without replacing a suffix: "spark.v2" with ".png" tries "spark.v2.png".
    candidate += ext;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace engine
