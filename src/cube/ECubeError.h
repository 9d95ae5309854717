#pragma once

#include <stdexcept>
#include <string>

namespace orv::cube {

// A failure of cube loading or of the cube document; what() is the text the user sees.
class ECubeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orv::cube
