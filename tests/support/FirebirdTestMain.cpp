/*
 * Runs every GoogleTest test inside one Firebird test process: the global environment begins it
 * before the first test and ends it after the last.
 */
#include "FirebirdTestProcess.h"

#include <gtest/gtest.h>

namespace {

class TFirebirdTestProcess : public ::testing::Environment {
public:
    void SetUp() override { orv::test::BeginFirebirdTestProcess(); }
    void TearDown() override { orv::test::EndFirebirdTestProcess(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TFirebirdTestProcess); // owned by GoogleTest
    return RUN_ALL_TESTS();
}
