// The test core archive carries the product's core objects; this unit only gives
// the archive a source of its own, which CMake requires.
namespace qorv::testing {
int testCoreAnchor = 0;
}
