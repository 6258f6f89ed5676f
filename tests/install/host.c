/* A host built only from the installed tree: header and library through
   pkg-config, nothing from the source tree. */
#include <qorvgui.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    const char* version = QORVGUI_GetVersion();
    if (strcmp(version, QORV_EXPECTED_VERSION) != 0) {
        fprintf(stderr, "version '%s'\n", version);
        return 1;
    }
    if (QORVGUI_SetContrastThresholds(1, 100, 99) != QORVGUI_ERROR || QORVGUI_GetLastErrorCode() != 4) return 2;
    if (strcmp(QORVGUI_GetLastError(), "Error: Invalid parameter <Threshold2>") != 0) {
        fprintf(stderr, "text '%s'\n", QORVGUI_GetLastError());
        return 3;
    }
    if (QORVGUI_AcquireImage(1, aoSegmentation, NULL, NULL, 0) != QORVGUI_ERROR || QORVGUI_GetLastErrorCode() != 6)
        return 4;
    printf("%s\n", version);
    return 0;
}
