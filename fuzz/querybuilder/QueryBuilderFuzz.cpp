// libFuzzer entry point for the query builder's parser and generator.
#include "QueryBuilderFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::qb::fuzz::RunInput(data, size);
    return 0;
}
