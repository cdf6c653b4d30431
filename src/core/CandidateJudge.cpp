/*
 * Decides which candidate numbers enter a PrimeStore. In trusted mode a number enters if it is 1
 * or passes isPrime, and whole ranges go in through the odd sieve's bit words. Otherwise a number
 * enters when fewer than three items already in the list divide it. A refused append records the
 * number in m_refused and stops the run.
 */
#include "CandidateJudge.h"

#include "PrimeStore.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {
// Odd primes up to 65537: enough to factor anything below 2^32.
const std::vector<uint32_t>& basePrimes() {
    // Built once, on first use; only odd numbers are sieved, and j steps by 2 * i to skip even
    // multiples.
    static const std::vector<uint32_t> primes = [] {
        constexpr uint32_t limit = 65537;
        std::vector<bool> comp(limit + 1);
        std::vector<uint32_t> p;
        for (uint32_t i = 3; i <= limit; i += 2) {
            if (comp[i])
                continue;
            p.push_back(i);
            // Starts at i * i, in 64 bits, since 65537 squared overflows 32 bits.
            for (uint64_t j = uint64_t(i) * i; j <= limit; j += 2 * i)
                comp[j] = true;
        }
        return p;
    }();
    return primes;
}
} // namespace

int64_t CandidateJudge::countDivisorsInList(uint64_t n, int64_t enough) {
    if (n == 0) // every item divides 0
        return std::min(m_list.size(), enough);
    auto itemsHolding = [this](uint64_t d) -> int64_t {
        // A divisor above 32 bits can't be passed to countOf, so it counts as no items.
        return d > UINT32_MAX ? 0 : m_list.countOf(static_cast<uint32_t>(d));
    };
    // Counting 1 and each prime factor as it is found usually settles the answer long before
    // n is fully factored: the smallest prime factor is most often in the list.
    int64_t early = itemsHolding(1);
    if (early >= enough)
        return enough;

    // Holds (prime, exponent) pairs in the order found, which is ascending. found adds a prime's
    // items only the first time it appears, so 2 in 12 is counted once.
    std::vector<std::pair<uint64_t, int>> factors;
    uint64_t rest = n;
    auto found = [&](uint64_t p) {
        if (factors.empty() || factors.back().first != p) {
            factors.push_back({p, 0});
            early += itemsHolding(p);
        }
        ++factors.back().second;
        rest /= p;
        return early >= enough;
    };
    // An odd prime rest skips trial division and is recorded whole below.
    if (rest > 1 && !(rest % 2 == 1 && isPrime(rest))) {
        while (rest % 2 == 0)
            if (found(2))
                return enough;
        for (uint32_t p : basePrimes()) {
            if (uint64_t(p) * p > rest)
                break;
            while (rest % p == 0)
                if (found(p))
                    return enough;
        }
    }
    // What remains above 1 after the trial division goes in as one more factor.
    if (rest > 1 && found(rest))
        return enough;

    // Every divisor, each counted once.
    std::vector<uint64_t> divisors{1};
    // For 12 = 2^2 * 3 the list grows from {1} to {1, 2, 4}, then to {1, 2, 4, 3, 6, 12}. The
    // count then restarts from 0, so early's partial sum is not added twice.
    for (auto [p, e] : factors) {
        const size_t before = divisors.size();
        uint64_t pk = 1;
        for (int k = 1; k <= e; ++k) {
            pk *= p;
            for (size_t i = 0; i < before; ++i)
                divisors.push_back(divisors[i] * pk);
        }
    }
    int64_t count = 0;
    for (uint64_t d : divisors) {
        count += itemsHolding(d);
        if (count >= enough)
            return enough;
    }
    return count;
}

bool CandidateJudge::shouldAppend(uint64_t n) {
    if (m_trusted)
        return n == 1 || isPrime(n);
    return countDivisorsInList(n) < 3;
}

bool CandidateJudge::appendCandidates(uint64_t first, uint64_t last, PrimeStore& list) {
    if (!m_trusted) {
        // Steps by 2, so only numbers of first's parity are tried.
        for (uint64_t n = first; n <= last; n += 2)
            if (countDivisorsInList(n) < 3 && !list.append(static_cast<uint32_t>(n))) {
                m_refused = n;
                return false;
            }
        return true;
    }
    // 1 is not prime but is accepted, so it is appended alone and the range resumes at 3.
    if (first == 1 && last >= 1) {
        if (!list.append(uint32_t{1})) {
            m_refused = 1;
            return false;
        }
        first = 3;
    }
    PrimeStore::Appender out(list);
    const auto add = [this, &out](uint32_t p) {
        if (out.add(p))
            return true;
        m_refused = p;
        return false;
    };
    // Primes below 7 go one at a time; the rest go a whole bit word at a time.
    if (!m_sieve.forEachPrimeWhile(first, std::min<uint64_t>(last + 1, 7), add))
        return false;
    return m_sieve.forEachWordWhile(first, last + 1, [this, &out](uint32_t base, uint64_t bits) {
        // addBits returns the bits it could not add; the lowest of them is the first number
        // refused.
        const uint64_t left = out.addBits(base, bits, OddSieve::kBitValue.data());
        if (left == 0)
            return true;
        m_refused = base + OddSieve::kBitValue[std::countr_zero(left)];
        return false;
    });
}
