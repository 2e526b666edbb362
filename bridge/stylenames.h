// The names of window styles, dialog styles, control styles and menu item
// options that resource scripts use, with the values the window system gives
// them.  A script may use any of them without defining it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// The style bits the bridge itself looks at or sets.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t DS_SETFONT = 0x40;
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t LBS_NOTIFY = 0x1;
inline constexpr uint32_t LBS_SORT = 0x2;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;

// Menu item options.
inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_DISABLED = 0x2;
inline constexpr uint32_t MF_CHECKED = 0x8;
inline constexpr uint32_t MF_MENUBARBREAK = 0x20;
inline constexpr uint32_t MF_MENUBREAK = 0x40;
inline constexpr uint32_t MF_HELP = 0x4000;

// The value of the style name `name` (names are matched exactly, in upper
// case); nullopt for a name that is none of them.
std::optional<uint32_t> StyleValue(std::string_view name);

}  // namespace qm
