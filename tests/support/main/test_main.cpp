/*
 * Sets up the test environment before GoogleMock reads the arguments and the tests run.
 */
#include "tests/support/build_info.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    test::UseTestEnvironment();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
