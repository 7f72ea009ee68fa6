/* Preloaded into the game by the window tests: OpenGL makes the first QUIVARA_TEST_TEXTURES
 * textures (glTexImage2D calls) as usual and refuses every later one with GL_OUT_OF_MEMORY,
 * as a driver without room for textures does. The game's own code runs unchanged.
 *
 * QUIVARA_TEST_LEAK  when set, each texture asked for allocates a block and drops it: a leak
 *                    planted on the game's start-up path, to show that LeakSanitizer reports it
 *                    through the suppressions of Mesa's own modules. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>

/* OpenGL's own types and codes, so that no OpenGL headers are needed to build this. */
typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
#define GL_NO_ERROR 0
#define GL_OUT_OF_MEMORY 0x0505

static long allowed = -1;
static GLenum pending = GL_NO_ERROR;
static void* volatile plantedLeak;

static long allowedTextures(void) {
    if (allowed < 0) {
        const char* value = getenv("QUIVARA_TEST_TEXTURES");
        allowed = value != NULL ? strtol(value, NULL, 10) : 1L << 30;
    }
    return allowed;
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    if (getenv("QUIVARA_TEST_LEAK") != NULL) {
        plantedLeak = malloc(4096);
        plantedLeak = NULL;
    }
    static void (*next)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                        const void*) = NULL;
    if (allowedTextures() == 0) {
        pending = GL_OUT_OF_MEMORY;
        return;
    }
    --allowed;
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "glTexImage2D");
    }
    next(target, level, internalFormat, width, height, border, format, type, pixels);
}

GLenum glGetError(void) {
    static GLenum (*next)(void) = NULL;
    if (pending != GL_NO_ERROR) {
        GLenum error = pending;
        pending = GL_NO_ERROR;
        return error;
    }
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "glGetError");
    }
    return next();
}
