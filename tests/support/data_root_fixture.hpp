#pragma once
// A scratch data root with small fighter files, and a fresh fighter catalog
// for each test; the real data folder is never touched.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/paths.hpp"
#include "support/scratch_dir.hpp"
#include "game/fighter/actor_catalog.hpp"

class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_data_root(data_root_.path());
    game::ActorCatalog::clear_cache();
  }
  void TearDown() override {
    game::ActorCatalog::clear_cache();
    engine::set_data_root({});
  }

  // A fighter file data/actors/<file> holding just an id and a display name.
  void write_fighter(const std::string& file, const std::string& id, const std::string& display_name = "") const {
    data_root_.write("data/actors/" + file,
                     "{\"id\": \"" + id + "\", \"display_name\": \"" + display_name + "\", \"max_hp\": 120}");
  }
  void write_data(const std::string& rel, const std::string& text) const { data_root_.write(rel, text); }

  ScratchDir data_root_;
};
