/* exp, log and pow of the C library, as bit patterns, over a million
 * pseudo-random arguments each in the ranges the library meets: to compare
 * one C library's bits with another's (glibc with and without its FMA
 * variants, the WebAssembly build's musl).
 *
 *   gcc -O2 -ffp-contract=off bench/libm_bits.c -o libm_bits -lm
 *   NODE_PATH=/usr/share/nodejs emcc -O2 -ffp-contract=off -fmath-errno \
 *       -sSINGLE_FILE=1 bench/libm_bits.c -o libm_bits.js
 *   ./libm_bits > glibc.txt
 *   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA ./libm_bits > generic.txt
 *   node libm_bits.js > wasm.txt
 *   cmp generic.txt wasm.txt; diff glibc.txt generic.txt | grep -c '^<'
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static uint64_t state = 88172645463325252ull;

/* xorshift64: the same sequence everywhere, in [0, 1). */
static double uniform(void) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (double)(state >> 11) * 0x1.0p-53;
}

static unsigned long long bits(double x) {
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    return (unsigned long long)b;
}

int main(void) {
    for (int i = 0; i < 1000000; ++i) {
        const double e = uniform() * 40 - 20, l = uniform() * 1000 + 1e-3;
        const double base = uniform() * 3, power = uniform() * 6 - 3;
        printf("%d exp %016llx log %016llx pow %016llx\n", i, bits(exp(e)), bits(log(l)),
               bits(pow(base, power)));
    }
    return 0;
}
