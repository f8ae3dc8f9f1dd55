// The main of the tests of the logic: an event loop without a window.
#include "CoreSupport.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setUpFakeSynthesizer();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
