#pragma once
// Every interface control in one include.
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/dialog.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/widgets.hpp"
