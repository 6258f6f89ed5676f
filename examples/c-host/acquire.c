/* A plain C host: opens a session, acquires a flat right index finger and a
 * rolled right index finger with automatic acceptance and writes each accepted
 * image as a PGM file. Build: cc acquire.c $(pkg-config --cflags --libs qorvgui)
 * Run:   ./acquire [output-folder]                                            */
#include <qorvgui.h>

#include <stdio.h>
#include <stdlib.h>

static int write_pgm(const char* path, const unsigned char* pixels, int width, int height) {
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    fprintf(f, "P5\n%d %d\n255\n", width, height);
    size_t n = (size_t)width * (size_t)height;
    int ok = fwrite(pixels, 1, n, f) == n;
    /* fclose stands first so that the file is closed even after a short write. It also flushes
       buffered bytes, so a write error may show up only here. */
    return fclose(f) == 0 && ok;
}

static int acquire(int objectId, const char* folder) {
    int32_t width = 0, height = 0;
    /* The size has to be known before allocating: the library copies one byte per pixel, without
       padding, into a buffer whose length it is not told. */
    if (QORVGUI_GetImageSize(objectId, &width, &height) != 0) {
        fprintf(stderr, "object %d: %s (code %d)\n", objectId, QORVGUI_GetLastError(),
                (int)QORVGUI_GetLastErrorCode());
        return 0;
    }
    unsigned char* image = malloc((size_t)width * (size_t)height);
    if (!image) return 0;
    /* Blocks until the operator finishes. Results 2, 3 and 4 are not errors, so the last branch
       prints just the number; the last-error record could still describe an older failure. */
    int32_t result = QORVGUI_AcquireImage(objectId, aoAutoAccept, image, NULL, 0);
    int ok = 0;
    if (result == QORVGUI_OK) {
        char path[512];
        snprintf(path, sizeof path, "%s/object-%d.pgm", folder, objectId);
        ok = write_pgm(path, image, width, height);
        printf("object %d: accepted %dx%d, NFIQ %d -> %s\n", objectId, (int)width, (int)height,
               (int)QORVGUI_GetFingerprintQuality(1), ok ? path : "(write failed)");
    } else if (result == QORVGUI_ERROR) {
        fprintf(stderr, "object %d: %s (code %d)\n", objectId, QORVGUI_GetLastError(),
                (int)QORVGUI_GetLastErrorCode());
    } else {
        printf("object %d: result %d\n", objectId, (int)result);
    }
    free(image);
    return ok;
}

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : ".";
    /* Line buffering makes each progress line appear at once, even when the output goes to a pipe
       or a file. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("QORVGUI %s\n", QORVGUI_GetVersion());
    /* Selects NFIQ, the same algorithm acquire() asks for after an accepted image. */
    QORVGUI_SetFingerprintQualityAlgorithm(1);
    if (QORVGUI_StartAcquisitionSession(0, 1, "C host example", 0) != QORVGUI_OK) {
        fprintf(stderr, "session: %s (code %d)\n", QORVGUI_GetLastError(), (int)QORVGUI_GetLastErrorCode());
        return 1;
    }
    int ok = acquire(2, folder);
    /* acquire() is the left operand so that the rolled finger is still attempted when the flat one
       failed. */
    ok = acquire(12, folder) && ok;
    QORVGUI_StopAcquisitionSession();
    return ok ? 0 : 1;
}
