#pragma once
// Finding a resource file on disk from a resource path such as "assets/fx/spark".
#include <initializer_list>
#include <string>

namespace engine {

// The file for `path` under the data root: the path itself when it names a
// file, else the first of `extensions` appended that exists; empty when none.
std::string find_resource_file(const std::string& path, std::initializer_list<const char*> extensions);

}  // namespace engine
