/* Written for scripts/check-macos.sh: the Darwin header set has no <spawn.h>, and the tests'
 * process runner needs one to compile for macOS. The functions are POSIX's (IEEE Std
 * 1003.1, spawn.h), with posix_spawn_file_actions_addchdir_np as macOS 10.15 added it; the
 * two attribute types are opaque pointers on macOS. Only compiled against, never linked. */
#pragma once
#include <signal.h>
#include <sys/types.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* posix_spawnattr_t;
typedef void* posix_spawn_file_actions_t;
#define POSIX_SPAWN_RESETIDS 0x0001
#define POSIX_SPAWN_SETPGROUP 0x0002
#define POSIX_SPAWN_SETSIGDEF 0x0004
#define POSIX_SPAWN_SETSIGMASK 0x0008
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* file_actions,
                const posix_spawnattr_t* attrp, char* const argv[], char* const envp[]);
int posix_spawn_file_actions_init(posix_spawn_file_actions_t* file_actions);
int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t* file_actions);
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t* file_actions, int fildes);
int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t* file_actions, int fildes, int newfildes);
int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t* file_actions, int fildes, const char* path, int oflag,
                                     mode_t mode);
int posix_spawn_file_actions_addchdir_np(posix_spawn_file_actions_t* file_actions, const char* path);
int posix_spawnattr_init(posix_spawnattr_t* attr);
int posix_spawnattr_destroy(posix_spawnattr_t* attr);
int posix_spawnattr_setflags(posix_spawnattr_t* attr, short flags);
int posix_spawnattr_setsigdefault(posix_spawnattr_t* attr, const sigset_t* sigdefault);
int posix_spawnattr_setsigmask(posix_spawnattr_t* attr, const sigset_t* sigmask);
#ifdef __cplusplus
}
#endif
