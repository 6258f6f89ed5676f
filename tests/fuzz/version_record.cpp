// The version record: the ELF section reader on a whole file, and the record's
// own entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "session/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/qorv-fuzz-version-" + std::to_string(getpid());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        qorv::TVersion v;
        v.read(path);
    }
    const std::vector<std::uint8_t> block(data, data + size);
    (void)qorv::queryVersionValue(block, "\\VarFileInfo\\Translation");
    (void)qorv::queryVersionValue(block, "\\StringFileInfo\\040904E4\\FileVersion");
    return 0;
}
