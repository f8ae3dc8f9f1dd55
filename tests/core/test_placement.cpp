/*
 * Checks where placeWithin puts a window of a given size inside an available screen area,
 * including panels, exact fits, windows too large for the area and a second screen.
 */
#include "platform/Placement.h"

#include <gtest/gtest.h>

TEST(PlaceWithin, CentresAWindowThatFitsAndKeepsTheTopLeftOfOneThatDoesNot) {
    struct Case {
        const char* what;
        QSize size;
        QRect available;
        QPoint place;
    } cases[] = {
        {"fits", {715, 440}, {0, 0, 1024, 768}, {154, 164}},
        {"fits below a panel", {715, 440}, {0, 30, 1024, 738}, {154, 179}},
        {"fits beside a panel on the left", {715, 440}, {48, 0, 976, 768}, {178, 164}},
        {"exactly the area", {640, 480}, {10, 20, 640, 480}, {10, 20}},
        // the window on 1280 x 1024 pixels at a scaling factor of 2
        {"wider", {715, 440}, {0, 0, 640, 512}, {0, 36}},
        {"wider and taller", {800, 600}, {0, 0, 640, 512}, {0, 0}},
        {"taller only", {600, 700}, {0, 25, 1024, 600}, {212, 25}},
        {"larger, on a second screen", {1600, 1200}, {1920, 0, 1280, 1024}, {1920, 0}},
    };
    // Each axis is placed on its own. Where the window fits, it is centred with half the spare
    // room, rounded down; where it does not, it sits at the area's edge. So "fits beside a panel"
    // gives 48 + (976 - 715) / 2 = 178, and "taller only" gets x = 212 but y = 25.
    for (const Case& c : cases)
        EXPECT_EQ(placeWithin(c.size, c.available), c.place) << c.what;
}
