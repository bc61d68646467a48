/*
 * Keeps up to 64 numbered ports, each a first-in first-out queue of texts, for tests that receive
 * messages from the core. The core posts through the function table from harness_api(); a test
 * opens a port, passes its id on and takes messages with harness_next(). One mutex guards the
 * ports and the id counter, and one condition wakes the waiting readers.
 */
#include "port_harness.h"

#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_PORTS 64

typedef struct Message {
    char *text;
    struct Message *next;
} Message;

typedef struct Port {
    int open;
    Message *head;
    Message *tail;
    int count;
} Port;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t arrived = PTHREAD_COND_INITIALIZER;
static Port ports[MAX_PORTS];
static int64_t next_port = 1000;

/* Ids start at 1000, so 1003 is slot 3; an id outside the table gives NULL. */
static Port *find(int64_t id) {
    int64_t index = id - 1000;
    if (index < 0 || index >= MAX_PORTS) return NULL;
    return &ports[index];
}

/* The caller must hold the lock. */
static void drain(Port *p) {
    while (p->head) {
        Message *m = p->head;
        p->head = m->next;
        free(m->text);
        free(m);
    }
    p->tail = NULL;
    p->count = 0;
}

static int post(int64_t id, const char *text) {
    if (text == NULL) return 0;
    pthread_mutex_lock(&lock);
    Port *p = find(id);
    if (p == NULL || !p->open) {
        pthread_mutex_unlock(&lock);
        return 0;
    }
    Message *m = malloc(sizeof *m);
    /* Queues a copy, so the sender keeps its own text. */
    m->text = strdup(text);
    m->next = NULL;
    if (p->tail) p->tail->next = m; else p->head = m;
    p->tail = m;
    p->count++;
    /* Readers of different ports share this condition; waking just one could pick the wrong
       reader. */
    pthread_cond_broadcast(&arrived);
    pthread_mutex_unlock(&lock);
    return 1;
}

static const CorePortApi api = {CORE_PORT_API_VERSION, sizeof(CorePortApi), post};

const CorePortApi *harness_api(void) { return &api; }

void harness_reset(void) {
    pthread_mutex_lock(&lock);
    for (int i = 0; i < MAX_PORTS; ++i) {
        drain(&ports[i]);
        ports[i].open = 0;
    }
    next_port = 1000;
    pthread_mutex_unlock(&lock);
}

int64_t harness_open_port(void) {
    pthread_mutex_lock(&lock);
    /* Ids aren't reused before a reset: the 65th open gives -1. */
    int64_t id = next_port++;
    Port *p = find(id);
    if (p) p->open = 1;
    pthread_mutex_unlock(&lock);
    return p ? id : -1;
}

void harness_close_port(int64_t id) {
    pthread_mutex_lock(&lock);
    Port *p = find(id);
    if (p) {
        p->open = 0;
        drain(p);
    }
    pthread_mutex_unlock(&lock);
}

char *harness_next(int64_t id, int timeout_ms) {
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += timeout_ms / 1000;
    until.tv_nsec += (long)(timeout_ms % 1000) * 1000000L;
    /* The deadline is absolute, and its nanoseconds must stay below one second. */
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&lock);
    Port *p = find(id);
    /* A wake-up may be for another port, so the queue is checked again. */
    while (p && p->head == NULL) {
        if (pthread_cond_timedwait(&arrived, &lock, &until) == ETIMEDOUT) break;
    }
    char *text = NULL;
    if (p && p->head) {
        Message *m = p->head;
        p->head = m->next;
        if (p->head == NULL) p->tail = NULL;
        p->count--;
        /* Ownership of the text passes to the caller. */
        text = m->text;
        free(m);
    }
    pthread_mutex_unlock(&lock);
    return text;
}

int harness_pending(int64_t id) {
    pthread_mutex_lock(&lock);
    Port *p = find(id);
    int n = p ? p->count : 0;
    pthread_mutex_unlock(&lock);
    return n;
}
