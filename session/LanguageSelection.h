#pragma once
// The host's language selection by Windows language identifier. The language in
// force, the list and the language files are the texts layer's
// (texts/LanguageInForce.h); this is the boundary's part of it.
#include <cstdint>
#include <string>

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

// Puts the identifier in force in every table and refills the text cache; 0, or
// 1 after reporting code 3.
int applyLanguage(TDataModuleMain& dm);

// Library load: the language list of `directory` (the library's own folder),
// failures reported to `dm`, 1033 in force.
void loadLanguages(TDataModuleMain& dm, const std::string& directory);
// Library unload: failures are no longer reported to the module that goes.
void unloadLanguages();

}  // namespace qorv
