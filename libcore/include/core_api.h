/* The eleven C functions of the proxy core, shared by the core and the client.
   Texts in are NUL-terminated UTF-8 and copied during the call. Texts out are never
   NULL: "" means success, anything else is a readable error. An answer stays valid
   until the next call of the same function on the same thread. */
#ifndef VARCEL_CORE_API_H
#define VARCEL_CORE_API_H

#include "core_port_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VARCEL_CORE_BUILDING)
#define VARCEL_CORE_EXPORT __attribute__((visibility("default")))
#else
#define VARCEL_CORE_EXPORT
#endif

/* Command numbers of startCommandClient / stopCommandClient. */
#define CORE_COMMAND_STATS 1
#define CORE_COMMAND_GROUPS 5
#define CORE_COMMAND_ACTIVE_GROUPS 13

VARCEL_CORE_EXPORT void setupOnce(void *portApi);
VARCEL_CORE_EXPORT const char *setup(const char *baseDir, const char *workingDir, const char *tempDir,
                                     long long statusPort, unsigned char debug);
VARCEL_CORE_EXPORT const char *parse(const char *configPath, const char *tempPath, unsigned char debug);
VARCEL_CORE_EXPORT const char *changeConfigOptions(const char *optionsJson);
VARCEL_CORE_EXPORT const char *start(const char *configPath, unsigned char disableMemoryLimit);
VARCEL_CORE_EXPORT const char *stop(void);
VARCEL_CORE_EXPORT const char *restart(const char *configPath, unsigned char disableMemoryLimit);
VARCEL_CORE_EXPORT const char *startCommandClient(int command, long long port);
VARCEL_CORE_EXPORT const char *stopCommandClient(int command);
VARCEL_CORE_EXPORT const char *selectOutbound(const char *groupTag, const char *outboundTag);
VARCEL_CORE_EXPORT const char *urlTest(const char *groupTag);

/* Pointer types for looking the functions up by name at run time. */
typedef void (*CoreSetupOnceFn)(void *);
typedef const char *(*CoreSetupFn)(const char *, const char *, const char *, long long, unsigned char);
typedef const char *(*CoreParseFn)(const char *, const char *, unsigned char);
typedef const char *(*CoreChangeConfigOptionsFn)(const char *);
typedef const char *(*CoreStartFn)(const char *, unsigned char);
typedef const char *(*CoreStopFn)(void);
typedef const char *(*CoreRestartFn)(const char *, unsigned char);
typedef const char *(*CoreStartCommandClientFn)(int, long long);
typedef const char *(*CoreStopCommandClientFn)(int);
typedef const char *(*CoreSelectOutboundFn)(const char *, const char *);
typedef const char *(*CoreUrlTestFn)(const char *);

#ifdef __cplusplus
}
#endif

#endif
