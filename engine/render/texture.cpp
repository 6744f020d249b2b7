// Textures: CPU images, the load-once cache and image decoding through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/worker.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

namespace {
std::atomic<std::uint64_t> next_texture_id{1};

std::atomic<std::uint64_t> image_decodes{0};

struct ChangeListener {
  void (*fn)(void*) = nullptr;
  void* context = nullptr;
};
thread_local ChangeListener change_listener;

void before_texture_change() {
  if (change_listener.fn) change_listener.fn(change_listener.context);
}

std::mutex cache_mutex;
// Failed loads are remembered too, so a missing image logs once. Images no
// node holds stay while they fit the budget, so the next battle of the same
// fighters decodes none of them.
ResourceCache<Texture>& texture_cache() {
  static auto* cache = [] {
    auto* c = new ResourceCache<Texture>(nullptr);
    c->set_budget(DECODED_IMAGE_BUDGET_BYTES, [](const Texture& t) { return t.data().size(); });
    return c;
  }();
  return *cache;
}

using TextureFuture = std::shared_future<std::shared_ptr<Texture>>;

// Paths being decoded now (under cache_mutex): a second caller waits for the
// first one's result instead of decoding the file again.
std::unordered_map<std::string, TextureFuture>& decoding() {
  static auto* pending = new std::unordered_map<std::string, TextureFuture>();
  return *pending;
}

// The threads that decode images asked for ahead (shared with sounds).
BackgroundWorker& image_workers() {
  // SDL_image starts each decoder on its first use; started here, before
  // the first image job, no two threads start one at once.
  static bool started = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP), true);
  (void)started;
  return decode_workers();
}

std::shared_ptr<Texture> decode_image(const std::string& file, const std::string& path) {
  ++image_decodes;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    log_error(strfmt("image \"%s\" could not be decoded: %s", path.c_str(), IMG_GetError()));
    return nullptr;
  }
  // Most images decode as RGBA already; they are copied out as they are,
  // without a converted surface in between (a whole extra pass and allocation).
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_HasColorKey(loaded) == SDL_TRUE) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
      log_error(strfmt("image \"%s\" could not be converted: %s", path.c_str(), SDL_GetError()));
      return nullptr;
    }
  }
  if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
  // Appended row by row, so the pixels are written once (not zeroed first).
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    pixels.insert(pixels.end(), row, row + static_cast<size_t>(rgba->w) * 4);
  }
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  auto texture = std::make_shared<Texture>(rgba->w, rgba->h, std::move(pixels), path);
  SDL_FreeSurface(rgba);
  return texture;
}
}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string path)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgba_(std::move(rgba)), path_(std::move(path)),
      id_(next_texture_id.fetch_add(1)) {
  rgba_.resize(static_cast<size_t>(width_) * height_ * 4, 0);
}

Texture::~Texture() { before_texture_change(); }

void set_texture_change_listener(void (*listener)(void* context), void* context) {
  change_listener = ChangeListener{listener, listener ? context : nullptr};
}

std::shared_ptr<Texture> Texture::create(int width, int height, Color fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r8();
    pixels[i + 1] = fill.g8();
    pixels[i + 2] = fill.b8();
    pixels[i + 3] = fill.a8();
  }
  return std::make_shared<Texture>(width, height, std::move(pixels));
}

Color Texture::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::transparent();
  const std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color::rgba8(p[0], p[1], p[2], p[3]);
}

void Texture::set_pixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  before_texture_change();
  std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r8();
  p[1] = c.g8();
  p[2] = c.b8();
  p[3] = c.a8();
  ++version_;
}

Rect2 Texture::ink_bounds() const {
  if (ink_version_ == version_) return ink_;
  int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = rgba_.data() + static_cast<size_t>(y) * width_ * 4;
    int first = 0;
    while (first < width_ && row[first * 4 + 3] == 0) ++first;
    if (first == width_) continue;
    int last = width_;
    while (row[(last - 1) * 4 + 3] == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  ink_ = x1 > x0 ? Rect2(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                         static_cast<float>(y1 - y0))
                 : Rect2{};
  ink_version_ = version_;
  return ink_;
}

// Images no node holds any more go when the caches are pruned, least recently
// used first, once the cache is over its budget; a failed path stays remembered.
void prune_unused_textures() {
  std::lock_guard lock(cache_mutex);
  texture_cache().prune_unused();
}

namespace {
// The image at `key`, decoded once: from the cache, else from a decode
// already under way on another thread, else decoded here (from `found`
// when the caller has looked for the file already).
std::shared_ptr<Texture> load_once(std::string key, const std::optional<std::filesystem::path>* found) {
  static const bool pruner_added = (add_cache_pruner(prune_unused_textures), true);
  (void)pruner_added;
  std::promise<std::shared_ptr<Texture>> result;
  {
    std::unique_lock lock(cache_mutex);
    std::shared_ptr<Texture> cached;
    if (texture_cache().lookup(key, cached)) return cached;
    if (auto it = decoding().find(key); it != decoding().end()) {
      TextureFuture other = it->second;
      lock.unlock();
      return other.get();
    }
    decoding().emplace(key, result.get_future().share());
  }
  // Decoded outside the lock, so images decode side by side on several threads.
  std::shared_ptr<Texture> texture;
  const std::optional<std::filesystem::path> file =
      found ? *found : resolve_resource(key, {".png", ".jpg", ".jpeg", ".webp"});
  if (!file) {
    log_error(strfmt("image \"%s\" not found", key.c_str()));
  } else {
    texture = decode_image(file->string(), key);
  }
  std::lock_guard lock(cache_mutex);
  texture = texture_cache().insert(key, std::move(texture));
  decoding().erase(key);
  result.set_value(texture);
  return texture;
}
}  // namespace

std::shared_ptr<Texture> load_texture(std::string_view path) { return load_once(std::string(path), nullptr); }

std::vector<std::shared_future<std::shared_ptr<Texture>>> load_textures_async(const std::vector<std::string>& paths) {
  auto ready = [](std::shared_ptr<Texture> texture) {
    std::promise<std::shared_ptr<Texture>> done;
    done.set_value(std::move(texture));
    return done.get_future().share();
  };
  std::vector<TextureFuture> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) {
    {
      std::lock_guard lock(cache_mutex);
      std::shared_ptr<Texture> cached;
      if (texture_cache().lookup(path, cached)) {
        out.push_back(ready(std::move(cached)));
        continue;
      }
    }
    // Files are looked for here, where the data root is set; a missing one is
    // reported (and remembered) by the load here too.
    std::optional<std::filesystem::path> file = resolve_resource(path, {".png", ".jpg", ".jpeg", ".webp"});
    if (!file) {
      out.push_back(ready(load_texture(path)));
      continue;
    }
    // A path asked for twice, or loaded meanwhile by the caller, is decoded
    // once: the later load waits for the first.
    out.push_back(image_workers().submit([path, file] { return load_once(path, &file); }));
  }
  return out;
}

std::size_t loaded_texture_bytes() {
  std::lock_guard lock(cache_mutex);
  return texture_cache().bytes();
}

std::uint64_t decoded_image_count() { return image_decodes.load(); }

void set_decoded_image_budget(std::size_t bytes) {
  std::lock_guard lock(cache_mutex);
  texture_cache().set_budget(bytes, [](const Texture& t) { return t.data().size(); });
}

void clear_texture_cache() {
  std::lock_guard lock(cache_mutex);
  texture_cache().clear();
}

}  // namespace engine
