// Test entry point: every unit test runs inside a QApplication (offscreen
// platform) so that widgets, timers and queued events work as in the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
