// The simulator's scenario loader: JSON from a file or a test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/scanner/src/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto scenario =
        qorv::sim::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!scenario && error.empty()) std::abort();
    return 0;
}
