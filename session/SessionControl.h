#pragma once
// Session start and stop, and what the library does at load and unload.
#include <cstdint>
#include <string>

namespace qorv {

class TDataModuleMain;

// Library load: version text, language 1033 with its texts, the editor cursors.
void loadModule(TDataModuleMain& dm);
// Library unload: stops an open session.
void unloadSession(TDataModuleMain& dm);

// Recomputes every object's default image size from the scanner, in the group
// order; false after reporting the failing size query.
bool computeDefaultImageSizes(TDataModuleMain& dm);

// The steps of the session start; 0, 1 (reported) or 4.
int startSession(TDataModuleMain& dm, uintptr_t ownerWindow, int32_t sequenceMode, std::u16string personId,
                 int32_t sessionOptions);
// 4 while an acquisition runs, else 0.
int stopSession(TDataModuleMain& dm);

// At session start on 1000-ppi devices: allocates ceil(w x h x 3.3) bytes for
// the scanner's maximum image and hands them to the segmentation library; false
// after reporting code 1.
bool setUpRotationBuffer(TDataModuleMain& dm);
// Takes the buffer back from the segmentation library and frees it; no buffer,
// nothing done.
void releaseRotationBuffer(TDataModuleMain& dm);

}  // namespace qorv
