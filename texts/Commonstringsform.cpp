/*
 * Keeps one session-wide set of name texts, copied from the common table through a list that pairs
 * each field with its key. The first read fills it; after that the texts change only when a
 * refresh is called, so a language change must be followed by one.
 */
#include "texts/Commonstringsform.h"

namespace qorv::texts {
namespace {

struct CacheSlot {
    std::u16string TextCache::*field;
    int key;
};

// In the order the cache is refilled, with the common-table key of each text.
constexpr CacheSlot kSlots[] = {
    {&TextCache::txtFlatFourFingers, 12},  {&TextCache::txtFlatTwoThumbs, 37},
    {&TextCache::txtFlatFingerprint, 53},  {&TextCache::txtRolledFingerprint, 54},
    {&TextCache::txtRolledThumb, 48},      {&TextCache::txtRolledIndex, 49},
    {&TextCache::txtRolledMiddle, 50},     {&TextCache::txtRolledRing, 51},
    {&TextCache::txtRolledLittle, 52},     {&TextCache::txtFlatThumb, 55},
    {&TextCache::txtFlatIndex, 56},        {&TextCache::txtFlatMiddle, 57},
    {&TextCache::txtFlatRing, 58},         {&TextCache::txtFlatLittle, 59},
    {&TextCache::txtRight, 20},            {&TextCache::txtLeft, 21},
    {&TextCache::txtThumb, 16},            {&TextCache::txtIndex, 17},
    {&TextCache::txtMiddle, 18},           {&TextCache::txtRing, 23},
    {&TextCache::txtLittle, 19},           {&TextCache::txtUpperPalm, 68},
    {&TextCache::txtLowerPalm, 69},        {&TextCache::txtWritersPalm, 70},
    {&TextCache::txtFlatTwoFingers, 82},   {&TextCache::txtFlatTwoIndexes, 83},
};
// A new field needs its own row and a higher count here; without a row the refresh never writes
// it.
static_assert(std::size(kSlots) == 26);

struct Cache {
    TextCache texts;
    bool filled = false;
};

Cache& cache() {
    // Built on the first call, so it does not depend on the initialisation order of other globals.
    static Cache c;
    return c;
}

}  // namespace

const TextCache& textCache() {
    if (!cache().filled) refreshTextCache();
    return cache().texts;
}

void refreshTextCache() {
    Cache& c = cache();
    // Fields are overwritten in place, so references from textCache() stay valid and show the new
    // texts.
    for (const auto& slot : kSlots) c.texts.*slot.field = common(slot.key);
    c.filled = true;
}

}  // namespace qorv::texts
