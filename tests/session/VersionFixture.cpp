// A shared object whose version record has an empty translation table.
#include <cstdint>

extern "C" {
__attribute__((section(".qorvgui_version"), used)) const uint8_t qorv_fixture_record[] = {
    24, 0, '\\', 'V', 'a', 'r', 'F', 'i', 'l', 'e', 'I', 'n', 'f', 'o', '\\', 'T', 'r', 'a', 'n', 's', 'l', 'a',
    't', 'i', 'o', 'n', 0, 0};
}
