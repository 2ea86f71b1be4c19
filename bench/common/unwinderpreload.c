// Preloaded into scanimage, the benches' reference, so that it runs as
// reliably as the program's own scans and both sides do the same work.
//
// glibc loads its unwinder (libgcc_s) the first time a thread of the process
// ends through pthread_exit or is cancelled, and holds the dynamic loader's
// locks while it does. SANE's thread-based readers (the test backend's among
// them) run with asynchronous cancellation and are cancelled by their backend
// once a page is read: a cancel that lands while the first reader loads the
// unwinder kills it with those locks held, and the dlclose of sane_exit, or
// any later thread start, waits for them for good. The scanner library loads
// the unwinder this way before sane_init; scanimage, which does not use it,
// gets the same from this constructor, before its main runs.

#include <pthread.h>
#include <stdio.h>
#include <string.h>

static void* end_through_exit(void* unused)
{
    (void)unused;
    pthread_exit(NULL);
}

__attribute__((constructor)) static void load_unwinder(void)
{
    pthread_t thread;
    const int created = pthread_create(&thread, NULL, end_through_exit, NULL);
    if (created != 0) {
        fprintf(stderr, "unwinder preload: no thread to load the unwinder with: %s\n", strerror(created));
        return;
    }
    pthread_join(thread, NULL);
}
