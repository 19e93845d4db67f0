/* Written for scripts/check-macos.sh: the Darwin header set has no <dlfcn.h>, and the
 * simulated desktop's pictures loader needs one to compile for macOS. The functions are
 * POSIX's (IEEE Std 1003.1, dlfcn.h); the flag values are those macOS's dlopen(3) page
 * documents. Only compiled against, never linked. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x4
#define RTLD_GLOBAL 0x8
void* dlopen(const char* path, int mode);
void* dlsym(void* handle, const char* symbol);
char* dlerror(void);
int dlclose(void* handle);
#ifdef __cplusplus
}
#endif
