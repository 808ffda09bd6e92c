#include "platform/HeapArenas.h"

#include <malloc.h>

void shareOneHeapAcrossThreads() {
    mallopt(M_ARENA_MAX, 1);
}
