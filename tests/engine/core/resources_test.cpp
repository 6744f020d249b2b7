#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/resources.hpp"
#include "support/scratch_dir.hpp"
#include "support/sanitizer.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A data root in a scratch folder, with a file just outside it that no
// resource path may reach.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.write("secret.txt", "outside the root");
    scratch.write("root/data/actors/brolo.json", "{}");
    scratch.write("root/data/actors/Zed.json", "{}");
    scratch.write("root/data/actors/alpha.json", "{}");
    scratch.write("root/data/actors/beta", "no extension");
    fs::create_directories(scratch / "root/data/actors/brolo");  // a folder shadowing the name
    fs::create_directories(scratch / "root/data/empty");
    scratch.write("root/assets/actors/gorvak/rocket.png", "png");
    scratch.write("root/data/ui/agreement.txt", "\xEF\xBB\xBF用户协议\nline 2\n");
    set_data_root(scratch / "root");
  }
  void TearDown() override { set_data_root({}); }

  ScratchDir scratch;
};

}  // namespace

TEST_F(ResourcesTest, ResolvesPathsWithExtensionsAndRefusesEscapes) {
  struct Case {
    const char* res_path;
    std::initializer_list<const char*> extensions;
    const char* expected;  // relative to the root; null for no file
    bool refused;
  };
  const Case cases[] = {
      {"data/actors/brolo", {".json"}, "data/actors/brolo.json", false},
      {"data/actors/brolo.json", {}, "data/actors/brolo.json", false},
      {"data/actors/beta", {".json"}, "data/actors/beta", false},  // the path as given comes first
      {"assets/actors/gorvak/rocket", {"webp", ".png"}, "assets/actors/gorvak/rocket.png", false},
      {"assets/actors/gorvak/rocket", {}, nullptr, false},
      {"data/actors/brolo", {}, nullptr, false},  // a folder is not a resource
      {"data/actors/missing", {".json", ".tres"}, nullptr, false},
      {"../secret", {".txt"}, nullptr, true},
      {"data/../../secret.txt", {}, nullptr, true},
      {"data/actors/../../../secret", {".txt"}, nullptr, true},
      {"..", {}, nullptr, true},
      {"/etc/passwd", {}, nullptr, true},
      {"data//actors/brolo", {".json"}, nullptr, true},
      {"./data/actors/brolo", {".json"}, nullptr, true},
      {"data\\..\\..\\secret", {".txt"}, nullptr, true},
      {"", {".json"}, nullptr, true},
  };
  for (const auto& c : cases) {
    LogCapture log;
    std::optional<fs::path> got = resolve_resource(c.res_path, c.extensions);
    if (c.expected) {
      ASSERT_TRUE(got) << c.res_path;
      EXPECT_EQ(*got, scratch / "root" / c.expected) << c.res_path;
    } else {
      EXPECT_FALSE(got) << c.res_path << " -> " << got.value_or("").string();
    }
    EXPECT_EQ(resource_exists(c.res_path, c.extensions), c.expected != nullptr) << c.res_path;
    EXPECT_EQ(log.contains("refused resource path"), c.refused) << c.res_path;
  }
}

TEST_F(ResourcesTest, ListsFolderFilesSortedAndTellsUnreadableFromEmpty) {
  std::optional<std::vector<std::string>> names = list_resource_dir("data/actors");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"Zed.json", "alpha.json", "beta", "brolo.json"}));
  EXPECT_EQ(list_resource_dir("data/actors/"), names);
  std::optional<std::vector<std::string>> empty = list_resource_dir("data/empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(list_resource_dir("data/missing"));
  EXPECT_FALSE(list_resource_dir("data/actors/brolo.json"));  // a file is not a folder
  LogCapture log;
  EXPECT_FALSE(list_resource_dir("data/.."));
  EXPECT_TRUE(log.contains("refused"));
}

TEST_F(ResourcesTest, ReadsWholeTextFiles) {
  EXPECT_EQ(read_text_resource("data/ui/agreement", {".txt"}), "用户协议\nline 2\n");
  EXPECT_EQ(read_text_resource("data/actors/beta"), "no extension");
  EXPECT_FALSE(read_text_resource("data/ui/missing", {".txt"}));
  EXPECT_FALSE(read_text_file(scratch / "root/data/actors/brolo"));  // a folder
  EXPECT_EQ(read_text_file(scratch / "secret.txt"), "outside the root");  // plain files are not confined
}

TEST(ResourceCache, LoadsOnceAndRemembersFailuresUnlessAskedToRetry) {
  int calls = 0;
  auto loader = [&](const std::string& path) -> std::shared_ptr<std::string> {
    ++calls;
    if (path == "missing") return nullptr;
    return std::make_shared<std::string>("loaded " + path);
  };
  ResourceCache<std::string> cache(loader);
  auto a = cache.get("data/actors/brolo");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "loaded data/actors/brolo");
  EXPECT_EQ(cache.get(std::string_view("data/actors/brolo")), a);  // the same object
  EXPECT_FALSE(cache.get("missing"));
  EXPECT_FALSE(cache.get("missing"));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(cache.contains("missing"));
  cache.forget("data/actors/brolo");
  EXPECT_NE(cache.get("data/actors/brolo"), a);
  EXPECT_EQ(calls, 3);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);

  calls = 0;
  ResourceCache<std::string> retrying(loader, ResourceCache<std::string>::Failures::Retry);
  retrying.get("missing");
  retrying.get("missing");
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(retrying.contains("missing"));
}

// Decoded images and sounds stay between battles within a byte budget: a
// cache that dropped all it alone held decoded every fighter again each battle,
// and one that kept everything would grow without end.
TEST(ResourceCache, KeepsWhatNobodyHoldsWithinTheBudgetLeastRecentlyUsedOut) {
  int loads = 0;
  ResourceCache<std::string> cache([&](const std::string& path) {
    ++loads;
    return path == "missing" ? nullptr : std::make_shared<std::string>(path);
  });
  cache.set_budget(12, [](const std::string& s) { return s.size(); });  // three of the four-byte values below

  cache.get("aaaa");
  cache.get("bbbb");
  cache.get("cccc");
  cache.prune_unused();
  EXPECT_EQ(cache.size(), 3u);  // all fit: all stay for the next use
  cache.get("aaaa");            // used again: now the most recent
  EXPECT_EQ(loads, 3);

  // A fourth value goes over the budget: the least recently used idle one makes room.
  std::shared_ptr<std::string> held = cache.get("dddd");
  EXPECT_FALSE(cache.contains("bbbb"));
  EXPECT_TRUE(cache.contains("aaaa") && cache.contains("cccc"));
  EXPECT_EQ(cache.bytes(), 12u);

  // What someone holds never goes, and counts as used at the prune that finds it held.
  auto big = cache.get("eeeeeeeeee");
  cache.prune_unused();
  EXPECT_TRUE(cache.contains("dddd") && cache.contains("eeeeeeeeee"));
  EXPECT_FALSE(cache.contains("aaaa") || cache.contains("cccc"));  // idle, over the budget with the held ones
  cache.get("dddd");  // the more recent of the two
  big.reset();
  held.reset();
  cache.get("ffff");  // 10 + 4 + 4 > 12: the older of the two now idle goes
  EXPECT_FALSE(cache.contains("eeeeeeeeee"));
  EXPECT_TRUE(cache.contains("dddd") && cache.contains("ffff"));

  // Failures are remembered at no cost and a remembered value is found without loading.
  cache.get("missing");
  std::shared_ptr<std::string> found;
  EXPECT_TRUE(cache.lookup("missing", found));
  EXPECT_FALSE(found);
  EXPECT_FALSE(cache.lookup("never", found));
  const int before = loads;
  EXPECT_TRUE(cache.lookup("dddd", found) && found && *found == "dddd");
  // A value loaded elsewhere meanwhile: the first kept wins, so every holder shares one.
  EXPECT_EQ(cache.insert("dddd", std::make_shared<std::string>("dddd")), found);
  EXPECT_EQ(loads, before);
}

TEST(Paths, UserFolderAndDataRootFollowOverridesThenEnvironment) {
  ScratchDir scratch;
  const fs::path from_env = scratch / "env_user";
  const fs::path forced = scratch / "forced/user";
  ::setenv("ARENA_USER_DIR", from_env.c_str(), 1);
  EXPECT_EQ(user_data_dir(), from_env);
  EXPECT_TRUE(fs::is_directory(from_env));  // made on first use
  EXPECT_EQ(user_file("map_settings.cfg"), from_env / "map_settings.cfg");
  set_user_data_dir_override(forced);
  EXPECT_EQ(user_file("audio_settings.cfg"), forced / "audio_settings.cfg");
  EXPECT_TRUE(fs::is_directory(forced));
  set_user_data_dir_override({});
  EXPECT_EQ(user_data_dir(), from_env);
  ::unsetenv("ARENA_USER_DIR");

  const char* old_root = std::getenv("ARENA_DATA_ROOT");
  std::string saved = old_root ? old_root : "";
  ::unsetenv("ARENA_DATA_ROOT");
  EXPECT_EQ(data_root(), fs::path(ARENA_DATA_ROOT));
  ::setenv("ARENA_DATA_ROOT", scratch.path().c_str(), 1);
  EXPECT_EQ(data_root(), scratch.path());
  set_data_root(scratch / "other");
  EXPECT_EQ(data_root(), scratch / "other");
  set_data_root({});
  if (old_root) {
    ::setenv("ARENA_DATA_ROOT", saved.c_str(), 1);
  } else {
    ::unsetenv("ARENA_DATA_ROOT");
  }
}

#ifdef __GLIBC__
// Once set, a large block keeps getting pages of its own after a larger one
// was freed; by default glibc would then serve it from the heap. (Blocks far
// larger than the heap's free room, so only the mapping line decides.)
TEST(Resources, LargeBlocksKeepPagesOfTheirOwn) {
#if defined(ARENA_UNDER_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's and takes no mapping line";
#endif
  ASSERT_TRUE(give_large_blocks_own_pages());
  constexpr std::size_t kLarger = std::size_t{24} << 20, kBlock = std::size_t{16} << 20;
  malloc_trim(0);
  auto mapped = [] { return mallinfo2().hblkhd; };
  // Called through pointers the compiler cannot see through: clang otherwise
  // drops an allocation that is only filled and freed.
  static void* (*volatile allocate)(std::size_t) = std::malloc;
  static void (*volatile release)(void*) = std::free;
  void* volatile larger = allocate(kLarger);
  ASSERT_NE(larger, nullptr);
  std::memset(larger, 1, kLarger);
  release(larger);
  const std::size_t before = mapped();
  void* volatile block = allocate(kBlock);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kBlock);
  EXPECT_GE(mapped(), before + kBlock);
  release(block);
  EXPECT_LT(mapped(), before + kBlock) << "its pages went back at once";
}

namespace {
int heap_count() {
  char* xml = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&xml, &size);
  if (!out) return -1;
  malloc_info(0, out);
  std::fclose(out);
  const std::string text(xml, size);
  std::free(xml);
  int heaps = 0;
  for (size_t at = text.find("<heap nr="); at != std::string::npos; at = text.find("<heap nr=", at + 1)) ++heaps;
  return heaps;
}
}  // namespace

// Four decode threads allocating at once, each holding its blocks while the
// others allocate, share the set number of heaps; by default each made one.
// In a process of its own, so no heap made by an earlier test counts.
TEST(Resources, ThreadsShareTheSetNumberOfHeaps) {
#if defined(ARENA_UNDER_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!share_thread_heaps()) std::_Exit(100);
        std::atomic<int> holding{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
          threads.emplace_back([&holding] {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int b = 0; b < 64; ++b) blocks.push_back(std::make_unique<char[]>(4096));
            ++holding;
            while (holding.load() < 4) std::this_thread::yield();
          });
        for (std::thread& t : threads) t.join();
        const int heaps = heap_count();
        std::_Exit(heaps >= 1 && heaps <= THREAD_HEAPS ? 0 : heaps);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif
