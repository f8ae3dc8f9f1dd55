/* A synthesizer stand-in for the benchmarks: does nothing and exits, or sleeps BENCH_SYNTH_MS. */
#include <stdlib.h>
#include <time.h>

int main(void) {
    const char* ms = getenv("BENCH_SYNTH_MS");
    if (ms) {
        long v = atol(ms);
        struct timespec t = {v / 1000, (v % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
    return 0;
}
