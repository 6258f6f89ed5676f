#pragma once
// The host's language selection by Windows language identifier.
#include <cstdint>

namespace qorv {

class TDataModuleMain;

// The identifier in force: 1033 at load, -1 after a selection whose file was
// not found.
int currentLanguageId();

// The language whose texts will serve `languageId`: itself or its primary
// language when a language file exists for it, 1033 for every English variant,
// else -1.
int resolveLanguage(int languageId);

// QORVGUI_SetLanguage: 0, or 1 after reporting code 2 or 3.
int selectLanguage(TDataModuleMain& dm, int32_t languageId);

// Puts the identifier in force in every table and refills the text cache.
int applyLanguage(TDataModuleMain& dm);

// Back to the load state (1033 in force). Test hook of the module reset.
void resetLanguageSelection();

}  // namespace qorv
