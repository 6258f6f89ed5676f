#pragma once
// The library's message boxes: title and button labels come from the common
// table's dialog captions, whatever table the text came from.
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Platform.h"

namespace qorv::texts {

// Dialog-caption key of a kind ("Warning", "Error", "Information", "Confirm") and
// of a button ("Yes", "No", "OK", ..., "No To All", "Yes To All", "Help").
std::string_view dialogCaptionKey(tk::MsgKind kind);
std::string_view dialogCaptionKey(tk::MsgButton button);

// Shows `text` in a box of `kind` with `buttons` through the toolkit platform and
// returns the button pressed.
tk::MsgButton showMessageBox(const std::u16string& text, tk::MsgKind kind,
                             const std::vector<tk::MsgButton>& buttons);

}  // namespace qorv::texts
