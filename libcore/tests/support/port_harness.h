/* A tiny port runtime for tests: ports are queues of texts; the core posts through
   the CorePortApi this harness hands out. */
#ifndef VARCEL_PORT_HARNESS_H
#define VARCEL_PORT_HARNESS_H

#include "core_port_api.h"

#ifdef __cplusplus
extern "C" {
#endif

void harness_reset(void);                    /* closes every port */
const CorePortApi *harness_api(void);
int64_t harness_open_port(void);
void harness_close_port(int64_t port);       /* later posts to it answer 0 */
/* The next message of the port, waiting up to timeout_ms; a malloc'd copy the caller
   frees, or NULL on time-out. */
char *harness_next(int64_t port, int timeout_ms);
int harness_pending(int64_t port);

#ifdef __cplusplus
}
#endif

#endif
