#pragma once

// Every request attempt runs on a thread of its own that ends with it. glibc gives threads heaps
// of their own (arenas), and what is freed in one mostly stays with the process: each login's
// answers then leave memory behind in another heap. One heap for every thread lets the next login
// reuse what a logout freed. Call before the request threads start.
void shareOneHeapAcrossThreads();
