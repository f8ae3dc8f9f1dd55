#pragma once

// Virtual key codes as the key handlers see them.
namespace vk {
inline constexpr int Back = 8, Return = 13, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                     V = 86;
}
