// The main of the test programs that need a QApplication (widgets, dialogs).
#include "platform/ui/forme.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the program at build time, outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The programs' own window font, so that what the tests measure is what the user sees.
    ui::PoliceFenetres();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
