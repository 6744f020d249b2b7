#pragma once
// What the wheel battle asks of a kit between two rounds. An ability offers
// either interface only when its kit needs it; the stage asks every enabled
// ability of a fighter with a cast.
namespace game {

// The survivor of a round starts the next one afresh (its speed, timers and
// ramps back to their first values; live shots of its own gone).
class RoundResetListener {
 public:
  virtual ~RoundResetListener() = default;
  virtual void reset_round() = 0;
};

// A kit that splits into followers: false for a follower made by a split,
// true for the fighter itself. Followers leave the field between rounds.
class SplitMotherQuery {
 public:
  virtual ~SplitMotherQuery() = default;
  virtual bool is_mother() const = 0;
};

}  // namespace game
