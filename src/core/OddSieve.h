#pragma once
// Tells which odd numbers below 2^32 are prime, one segment at a time. A segment holds a byte for
// every 30 numbers, a bit for each of the eight that share no factor with 30 (30k + 1, 7, 11,
// 13, 17, 19, 23, 29): 32 KiB, about a million numbers, so that sieving stays in the processor's
// first-level cache. A segment starts as a few repeating patterns ANDed together, which already
// leave out the multiples of the primes up to 71; then the multiples of each larger prime below
// 2^16 that share no factor with 30 are cleared, eight at a time, each prime remembering where
// its next multiple falls so that the following segment needs no division. 3 and 5 are answered
// without the bits.
//
// Made for reading in ascending order: asking about numbers in the segment already sieved costs
// a few bit operations, and moving on to the next segment sieves it. Jumping elsewhere works too,
// but re-sieves a whole segment. Only odd numbers count: 1 is not prime and 2 is never reported.
// Each sieve holds about 70 KiB; the patterns (about 130 KiB) are built once and shared. It
// knows nothing of lists or searches and is not for use from several threads at once.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class OddSieve {
  public:
    static constexpr uint64_t kEnd = uint64_t(1) << 32; // every number asked about is below this
    static constexpr uint32_t kSegmentBytes = 32768;
    static constexpr uint64_t kSegmentSpan = 30 * uint64_t(kSegmentBytes); // numbers a segment

    OddSieve();

    // Calls f(p) with each odd prime p in [lo, hi), in ascending order; lo and hi may be odd or
    // even. Throws std::out_of_range when hi > kEnd. f must not use this sieve.
    template <class F> void forEachPrime(uint64_t lo, uint64_t hi, F&& f) {
        forEachPrimeWhile(lo, hi, [&f](uint32_t p) {
            f(p);
            return true;
        });
    }
    // The same while f(p) returns true; false when it stopped at an f(p) that returned false.
    template <class F> bool forEachPrimeWhile(uint64_t lo, uint64_t hi, F&& f);
    // The same for the primes above 5, a word of bits at a time, while f(base, bits) returns
    // true: the primes are base + kBitValue[i] for the set bits i, and bits is never 0.
    template <class F> bool forEachWordWhile(uint64_t lo, uint64_t hi, F&& f);

    // The number that bit i of a word stands for, less 240 times the word's index.
    static constexpr std::array<uint8_t, 64> kBitValue = [] {
        std::array<uint8_t, 64> a{};
        constexpr uint8_t res[8] = {1, 7, 11, 13, 17, 19, 23, 29};
        for (int i = 0; i < 64; ++i)
            a[i] = static_cast<uint8_t>(30 * (i / 8) + res[i % 8]);
        return a;
    }();
    // Whether n is prime: 2 and the odd primes. Throws std::out_of_range when n >= kEnd.
    bool isPrime(uint64_t n);

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kWords = kSegmentBytes / 8;
    static constexpr uint64_t kWordSpan = 240; // numbers a word of bits
    static constexpr uint32_t kSpill = 65536;  // bytes a turn may reach beyond a segment's end
    static_assert(kSegmentBytes % 8 == 0);

    // Bits [0, n) of a word: those of the numbers below 240 * word + t, where t is below 240,
    // and those from it on.
    static uint64_t bitsBelow(uint64_t t) {
        const uint32_t n = 8 * static_cast<uint32_t>(t / 30) + kResiduesBelow[t % 30];
        return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    }

    // How many of the residues 1, 7, 11, ..., 29 lie below r, for r in [0, 30).
    static constexpr std::array<uint8_t, 30> kResiduesBelow = [] {
        std::array<uint8_t, 30> a{};
        constexpr uint8_t res[8] = {1, 7, 11, 13, 17, 19, 23, 29};
        for (int r = 0; r < 30; ++r)
            for (uint8_t x : res)
                a[r] += x < r;
        return a;
    }();
    // Makes segment `seg` (the bytes [seg * kSegmentBytes, ...)) current.
    void sieve(uint32_t seg);
    const uint64_t* words(uint32_t seg) {
        if (seg != m_segment)
            sieve(seg);
        return m_bits.data();
    }

    // Per sieving prime p = 30q + r: the byte where its next turn of eight multiples starts, and
    // which way of crossing them off fits r and where the turn starts on the wheel (8 times
    // r's place among the residues, plus that of the cofactor). A turn always starts at the
    // same place: only a jump sets it.
    struct Sieving {
        uint32_t next;
        uint16_t q;
        uint8_t turn;
    };

    // The current segment, then the bits of the segments after it that its turns cleared: a
    // turn spans less than 2^16 bytes.
    std::vector<uint64_t> m_bits; // a set bit is a prime
    uint32_t m_segment = kNone;   // which segment m_bits holds
    std::vector<Sieving> m_primes;
    uint32_t m_nextFor = kNone; // the segment m_primes and the spill are ready for
};

template <class F> bool OddSieve::forEachPrimeWhile(uint64_t lo, uint64_t hi, F&& f) {
    if (hi > kEnd)
        throw std::out_of_range("OddSieve::forEachPrime: range goes past 2^32");
    for (uint32_t small : {3u, 5u})
        if (lo <= small && small < hi && !f(small))
            return false;
    return forEachWordWhile(lo, hi, [&f](uint32_t base, uint64_t b) {
        for (; b != 0; b &= b - 1)
            if (!f(base + kBitValue[std::countr_zero(b)]))
                return false;
        return true;
    });
}

template <class F> bool OddSieve::forEachWordWhile(uint64_t lo, uint64_t hi, F&& f) {
    if (hi > kEnd)
        throw std::out_of_range("OddSieve::forEachPrime: range goes past 2^32");
    lo = std::max<uint64_t>(lo, 7);
    if (lo >= hi)
        return true;
    // Word by word, segment by segment; the first and the last word are cut to [lo, hi).
    uint64_t w = lo / kWordSpan;
    const uint64_t lastWord = (hi - 1) / kWordSpan;
    uint64_t mask = ~bitsBelow(lo - w * kWordSpan);
    while (w <= lastWord) {
        const uint32_t seg = static_cast<uint32_t>(w / kWords);
        const uint64_t* bits = words(seg);
        const uint64_t segEnd = std::min<uint64_t>(uint64_t(seg + 1) * kWords, lastWord + 1);
        for (; w < segEnd; ++w, mask = ~uint64_t(0)) {
            uint64_t b = bits[w - uint64_t(seg) * kWords] & mask;
            if (w == lastWord)
                b &= bitsBelow(hi - w * kWordSpan);
            if (b != 0 && !f(static_cast<uint32_t>(w * kWordSpan), b))
                return false;
        }
    }
    return true;
}
