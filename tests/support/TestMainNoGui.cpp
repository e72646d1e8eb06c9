#include <gtest/gtest.h>

// Document, stream and undo tests run with no QApplication at all.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
