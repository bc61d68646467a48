/* The way the core posts texts to the client's message ports. The client hands a
   pointer to this struct to setupOnce(); the core keeps a copy of the latest one. */
#ifndef VARCEL_CORE_PORT_API_H
#define VARCEL_CORE_PORT_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CorePortApi {
    uint32_t version;   /* 1 */
    uint32_t size;      /* sizeof(CorePortApi) */
    /* Copies the NUL-terminated UTF-8 text and queues it for the port; any thread.
       Returns 1 when queued, 0 when the port is unknown or closed. */
    int (*post)(int64_t port, const char *text);
} CorePortApi;

#define CORE_PORT_API_VERSION 1u

#ifdef __cplusplus
}
#endif

#endif
