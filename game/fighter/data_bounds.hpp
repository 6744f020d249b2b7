#pragma once
// Counts and loop lengths that a fighter's numbers drive, kept within bounds.
// A data file or a settings override without parameter bounds may hold any
// number, and a billion bottles or hands would hold a battle up for good; no
// shipped fighter comes near a bound.
#include <string_view>

namespace game {

class BaseAbility;

// `value`, or `most` when it is larger. The first time an ability meets a
// value of `field` above `most`, one warning names its fighter's data file
// and the field. Small and negative values are the caller's to read.
long long bounded_data_count(const BaseAbility& ability, std::string_view field, long long value, int most);

}  // namespace game
