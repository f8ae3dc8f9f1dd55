/*
 * Centres `size` in `available` along each axis, using along().
 */
#include "platform/Placement.h"

#include <algorithm>

namespace {
int along(int length, int start, int span) {
    // Length 800 in a span of 1000 gives start + 100; length 1200 gives start, not start − 100.
    return start + std::max(0, (span - length) / 2);
}
} // namespace

QPoint placeWithin(QSize size, QRect available) {
    return {along(size.width(), available.left(), available.width()),
            along(size.height(), available.top(), available.height())};
}
