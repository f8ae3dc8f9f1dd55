#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the top-left corner of a window of `size` goes on a screen whose free area is
// `available`: centred on it, except along a side where the window is larger than that area,
// where the window starts at the area's edge. A large scaling factor makes the window larger than
// the screen; its top-left part (the menus, File, Paste) then stays on screen.
QPoint placeWithin(QSize size, QRect available);
