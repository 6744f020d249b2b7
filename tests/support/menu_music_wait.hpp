#pragma once
// The menu music decodes on a worker thread and reaches its player on a
// later frame: runs frames (a few milliseconds apart) until it has.
#include <chrono>
#include <thread>

#include "engine/core/headless.hpp"
#include "game/audio/menu_audio.hpp"

namespace game {

inline void wait_for_menu_music(engine::HeadlessDriver& driver, const MenuAudioController& audio) {
  for (int i = 0; i < 2000; ++i) {
    engine::AudioPlayer* player = audio.get_bgm_player();
    if (player && player->get_stream()) return;
    driver.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace game
