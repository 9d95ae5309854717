// Replays the kept fuzz corpus: every input that once found a fault, and the seeds, must
// run through parser, generator and model changes without breaking an invariant.
#include "QueryBuilderFuzzInput.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace orv::qb {
namespace {

TEST(FuzzCorpus, EveryKeptInputRunsCleanly) {
    const std::filesystem::path corpus = ORV_QB_FUZZ_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        fuzz::RunInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

} // namespace
} // namespace orv::qb
