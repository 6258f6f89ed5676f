#pragma once
// The carrier of the common table (version key, error texts, object/hand/finger
// names, unavailability reasons, message-box captions) and the session's cache of
// the 26 name texts built from it.
#include <string>

#include "texts/Translation.h"

namespace qorv::texts {

// The window-less owner of the common table: it exists from library load to unload
// and is never shown. It has no elements; its table is reached through
// table(TableId::Common) and the lookups of texts/Translation.h.
class TfrmCommonStrings {
public:
    static constexpr std::string_view className() { return "TfrmCommonStrings"; }
    const TranslationTable& strings() const { return table(TableId::Common); }
};

// The common text cache: one common-table text per field, refilled after every
// language application (the only texts that are kept rather than looked up).
struct TextCache {
    std::u16string txtFlatFourFingers;    // IDS_12
    std::u16string txtFlatTwoThumbs;      // IDS_37
    std::u16string txtFlatFingerprint;    // IDS_53
    std::u16string txtRolledFingerprint;  // IDS_54
    std::u16string txtRolledThumb;        // IDS_48
    std::u16string txtRolledIndex;        // IDS_49
    std::u16string txtRolledMiddle;       // IDS_50
    std::u16string txtRolledRing;         // IDS_51
    std::u16string txtRolledLittle;       // IDS_52
    std::u16string txtFlatThumb;          // IDS_55
    std::u16string txtFlatIndex;          // IDS_56
    std::u16string txtFlatMiddle;         // IDS_57
    std::u16string txtFlatRing;           // IDS_58
    std::u16string txtFlatLittle;         // IDS_59
    std::u16string txtRight;              // IDS_20
    std::u16string txtLeft;               // IDS_21
    std::u16string txtThumb;              // IDS_16
    std::u16string txtIndex;              // IDS_17
    std::u16string txtMiddle;             // IDS_18
    std::u16string txtRing;               // IDS_23
    std::u16string txtLittle;             // IDS_19
    std::u16string txtUpperPalm;          // IDS_68
    std::u16string txtLowerPalm;          // IDS_69
    std::u16string txtWritersPalm;        // IDS_70
    std::u16string txtFlatTwoFingers;     // IDS_82
    std::u16string txtFlatTwoIndexes;     // IDS_83
};

// The cache as last refilled; filled on first use, so it is never seen empty.
const TextCache& textCache();

// Refills every field from the common table in the active language.
void refreshTextCache();

}  // namespace qorv::texts
