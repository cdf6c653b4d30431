#include "OddSieve.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// The numbers below 30 that share no factor with it: bit i of a byte stands for 30k + kRes[i].
constexpr std::array<uint32_t, 8> kRes{1, 7, 11, 13, 17, 19, 23, 29};
// From one of them to the next: kRes[i] + kStep[i] is kRes[i + 1] (31 after 29).
constexpr std::array<uint32_t, 8> kStep{6, 4, 2, 4, 2, 4, 6, 2};

constexpr int wheelIndex(uint32_t r) { // r one of kRes; 8 for anything else
    int i = 0;
    while (i < 8 && kRes[i] != r)
        ++i;
    return i;
}

// For a prime p = 30q + kRes[pr] and a cofactor m = 30a + kRes[w]: which bit of its byte p * m
// clears, and how many bytes beyond q * kStep[w] the next multiple p * (m + kStep[w]) lies on.
struct WheelStep {
    uint8_t bit;
    uint8_t carry;
};
constexpr std::array<std::array<WheelStep, 8>, 8> kWheel = [] {
    std::array<std::array<WheelStep, 8>, 8> t{};
    for (int pr = 0; pr < 8; ++pr)
        for (int w = 0; w < 8; ++w) {
            const uint32_t r = kRes[pr] * kRes[w] % 30;
            t[pr][w] = {static_cast<uint8_t>(wheelIndex(r)),
                        static_cast<uint8_t>((r + kRes[pr] * kStep[w]) / 30)};
        }
    return t;
}();

// The smallest primes are left out of every segment by copying patterns: group g's pattern has a
// bit for each number that shares no factor with 30, cleared at the multiples of the group's
// primes, and repeats every (product of those primes) bytes, so every (product) words.
constexpr std::array<std::array<uint32_t, 3>, 8> kGroups{
    {{7, 11, 13}, {17, 19}, {23, 29}, {31, 37}, {41, 43}, {47, 53}, {59, 61}, {67, 71}}};
constexpr uint32_t kLargestInPattern = 71;

constexpr uint32_t periodOf(const std::array<uint32_t, 3>& group) {
    uint32_t words = 1;
    for (uint32_t p : group)
        words *= p == 0 ? 1 : p;
    return words;
}

struct Pattern {
    uint32_t period; // in words
    std::vector<uint64_t> bits;
};

const std::array<Pattern, kGroups.size()>& patterns() {
    static const std::array<Pattern, kGroups.size()> all = [] {
        std::array<Pattern, kGroups.size()> a;
        for (size_t g = 0; g < kGroups.size(); ++g) {
            a[g].period = periodOf(kGroups[g]);
            a[g].bits.assign(a[g].period, ~uint64_t(0));
            auto* bytes = reinterpret_cast<uint8_t*>(a[g].bits.data());
            const uint64_t span = uint64_t(240) * a[g].period;
            for (uint32_t p : kGroups[g])
                for (uint64_t n = p; p != 0 && n < span; n += p)
                    if (const int i = wheelIndex(static_cast<uint32_t>(n % 30)); i < 8)
                        bytes[n / 30] &= static_cast<uint8_t>(~(1u << i));
        }
        return a;
    }();
    return all;
}

// The primes above kLargestInPattern and below 2^16, whose squares reach up to 2^32.
const std::vector<uint32_t>& sievingPrimes() {
    static const std::vector<uint32_t> primes = [] {
        constexpr uint32_t limit = 1 << 16;
        std::vector<bool> composite(limit);
        std::vector<uint32_t> p;
        for (uint32_t i = 3; i < limit; i += 2) {
            if (composite[i])
                continue;
            if (i > kLargestInPattern)
                p.push_back(i);
            for (uint32_t j = i * i; j < limit; j += 2 * i)
                composite[j] = true;
        }
        return p;
    }();
    return primes;
}

// A turn of the wheel moves a prime's multiples p bytes on and lands on the same bits again:
// eight multiples a turn, at offsets q * d + c from the turn's first byte, where p = 30q + r and
// d, c and the bits depend only on r and on where the turn starts (64 cases).
struct Turn {
    uint32_t d[8], c[8];
    uint8_t mask[8];
};
constexpr Turn turnOf(int pr, int w) {
    Turn t{};
    uint32_t d = 0, c = 0;
    for (int k = 0; k < 8; ++k) {
        const int at = (w + k) % 8;
        t.d[k] = d;
        t.c[k] = c;
        t.mask[k] = static_cast<uint8_t>(~(1u << kWheel[pr][at].bit));
        d += kStep[at];
        c += kWheel[pr][at].carry;
    }
    return t;
}

// Every turn that starts in bytes[0, size), from byte i on, whole: its last multiples may fall
// up to p bytes beyond. Leaves i at the first turn that starts beyond. Each case is its own
// function, so the offsets' factors and the masks are constants.
template <int PR, int W> void crossTurns(uint8_t* bytes, uint32_t size, uint32_t q, uint32_t& i) {
    static constexpr Turn t = turnOf(PR, W);
    const uint32_t p = 30 * q + kRes[PR];
    const uint32_t o1 = q * t.d[1] + t.c[1], o2 = q * t.d[2] + t.c[2], o3 = q * t.d[3] + t.c[3],
                   o4 = q * t.d[4] + t.c[4], o5 = q * t.d[5] + t.c[5], o6 = q * t.d[6] + t.c[6],
                   o7 = q * t.d[7] + t.c[7];
    uint32_t at = i;
    for (; at < size; at += p) {
        uint8_t* b = bytes + at;
        b[0] &= t.mask[0];
        b[o1] &= t.mask[1];
        b[o2] &= t.mask[2];
        b[o3] &= t.mask[3];
        b[o4] &= t.mask[4];
        b[o5] &= t.mask[5];
        b[o6] &= t.mask[6];
        b[o7] &= t.mask[7];
    }
    i = at;
}

using TurnsFn = void (*)(uint8_t*, uint32_t, uint32_t, uint32_t&);
template <size_t... K> constexpr std::array<TurnsFn, 64> turnTable(std::index_sequence<K...>) {
    return {&crossTurns<int(K / 8), int(K % 8)>...};
}
constexpr std::array<TurnsFn, 64> kTurns = turnTable(std::make_index_sequence<64>());
} // namespace

OddSieve::OddSieve() : m_bits((kSegmentBytes + kSpill) / 8), m_primes(sievingPrimes().size()) {}

bool OddSieve::isPrime(uint64_t n) {
    if (n >= kEnd)
        throw std::out_of_range("OddSieve::isPrime: number not below 2^32");
    if (n == 2 || n == 3 || n == 5)
        return true;
    const int i = wheelIndex(static_cast<uint32_t>(n % 30));
    if (i == 8)
        return false;
    const uint64_t byte = n / 30;
    const auto seg = static_cast<uint32_t>(byte / kSegmentBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words(seg));
    return bytes[byte % kSegmentBytes] >> i & 1;
}

void OddSieve::sieve(uint32_t seg) {
    const uint32_t base = seg * kSegmentBytes; // the segment's first byte
    const uint32_t baseWord = base / 8;
    auto* bytes = reinterpret_cast<uint8_t*>(m_bits.data());
    static_assert(std::endian::native == std::endian::little, "bit i lives in byte i / 8");

    // The bits the segment before left cleared beyond its end come first; the rest is all set.
    const std::vector<uint32_t>& primes = sievingPrimes();
    if (m_nextFor == seg) {
        std::memmove(bytes, bytes + kSegmentBytes, kSpill);
        std::memset(bytes + kSpill, 0xFF, kSegmentBytes);
    } else { // a jump: find each prime's first multiple from the segment on
        std::memset(bytes, 0xFF, kSegmentBytes + kSpill);
        const uint64_t start = uint64_t(30) * base;
        for (size_t k = 0; k < primes.size(); ++k) {
            const uint64_t p = primes[k];
            // Nothing below p * p is left to clear; the cofactor moves up to the wheel.
            uint64_t m = std::max(p, (start + p - 1) / p);
            while (wheelIndex(static_cast<uint32_t>(m % 30)) == 8)
                ++m;
            const int pr = wheelIndex(static_cast<uint32_t>(p % 30));
            const int w = wheelIndex(static_cast<uint32_t>(m % 30));
            m_primes[k] = {static_cast<uint32_t>(p * m / 30), static_cast<uint16_t>(p / 30),
                           static_cast<uint8_t>(8 * pr + w)};
        }
        // Primes that cross off the same way come one after another, so the call below that
        // picks the way is mostly foreseen.
        std::sort(m_primes.begin(), m_primes.end(),
                  [](const Sieving& a, const Sieving& b) { return a.turn < b.turn; });
    }

    // The patterns ANDed in, in stretches over which none of them wraps around.
    const auto& pats = patterns();
    std::array<const uint64_t*, kGroups.size()> from;
    std::array<uint32_t, kGroups.size()> left; // words before each pattern wraps
    for (size_t g = 0; g < kGroups.size(); ++g) {
        const uint32_t at = baseWord % pats[g].period;
        from[g] = pats[g].bits.data() + at;
        left[g] = pats[g].period - at;
    }
    for (uint32_t w = 0; w < kWords;) {
        uint32_t n = kWords - w;
        for (uint32_t l : left)
            n = std::min(n, l);
        uint64_t* out = m_bits.data() + w;
        static_assert(kGroups.size() == 8);
        const uint64_t *a = from[0], *b = from[1], *c = from[2], *d = from[3], *e = from[4],
                       *f = from[5], *g = from[6], *h = from[7];
        for (uint32_t i = 0; i < n; ++i)
            out[i] &= (a[i] & b[i]) & (c[i] & d[i]) & (e[i] & f[i]) & (g[i] & h[i]);
        w += n;
        for (size_t g = 0; g < kGroups.size(); ++g) {
            left[g] -= n;
            from[g] += n;
            if (left[g] == 0) {
                left[g] = pats[g].period;
                from[g] = pats[g].bits.data();
            }
        }
    }
    if (seg == 0) { // 1 is not prime; the patterns' own primes are
        bytes[0] &= static_cast<uint8_t>(~1u);
        for (const auto& group : kGroups)
            for (uint32_t p : group)
                if (p != 0)
                    bytes[p / 30] |= static_cast<uint8_t>(1u << wheelIndex(p % 30));
    }

    // The primes whose next multiple lies in the segment (none before its square), each by whole
    // turns: a turn that starts here and ends beyond clears bits of the segments after, kept in
    // the spill.
    const uint32_t end = base + kSegmentBytes;
    for (Sieving& s : m_primes) {
        if (s.next >= end)
            continue;
        uint32_t i = s.next - base;
        kTurns[s.turn](bytes, kSegmentBytes, s.q, i);
        s.next = base + i;
    }
    m_segment = seg;
    m_nextFor = seg + 1;
}
