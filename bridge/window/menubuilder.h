// The menu bar of the main window, built from a menu template: popups,
// command items and separators, with their texts and "&" mnemonics.
#pragma once

#include <QMenuBar>
#include <cstdint>
#include <functional>

#include "bridge/resourcescript.h"

namespace qm {

// Choosing a command item calls `chosen` with its identifier.  Each item's
// action has the object name "menu_ID".
QMenuBar* BuildMenuBar(const MenuTemplate& menu, const std::function<void(int16_t)>& chosen,
                       QWidget* parent);

}  // namespace qm
