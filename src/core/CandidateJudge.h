#pragma once
// Decides, for each candidate of one search, whether fewer than three items of the list divide
// it exactly; that is the whole rule for appending a candidate.
//
// While the list is the search's own (1, 1 and the odd primes found so far), the rule reduces to
// "n is 1 or an odd prime", answered from a segmented sieve. Once anything else has changed the
// list (a search nested in this one), it counts exactly: it factors n and looks each divisor up
// among the store's values. It reads the store and never changes it; noticing that someone else
// changed the store is the search's job (it compares the store's change count across a yield).

#include "OddSieve.h"

#include <cstdint>
#include <vector>

class PrimeStore;

class CandidateJudge {
  public:
    explicit CandidateJudge(const PrimeStore& list) : m_list(list) {}

    // Whether n goes in, without appending it: only tests ask, one candidate at a time, to
    // compare each decision with the rule (appendCandidates decides the same, but appends).
    bool shouldAppend(uint64_t n);
    // Appends to `list` every candidate among the odd numbers first, first + 2, ..., last that
    // the rule lets in, in order, and stops at the first one the list refuses (it is full):
    // false then, true when every one was taken. `list` is the list judged; it may only change
    // otherwise in between two calls.
    bool appendCandidates(uint64_t first, uint64_t last, PrimeStore& list);
    // The candidate the list last refused; 0 when none was.
    uint64_t refused() const { return m_refused; }
    // Someone else changed the list: count exactly from now on.
    void listChangedElsewhere() { m_trusted = false; }
    // Whether it still judges by the sieve; only tests ask, as nothing else shows which way it
    // judged.
    bool trusted() const { return m_trusted; }

    // Exact count of the items that divide n, stopping once it reaches `enough`.
    int64_t countDivisorsInList(uint64_t n, int64_t enough = 3);

    bool isPrime(uint64_t n) { return m_sieve.isPrime(n); } // n below 2^32

  private:
    const PrimeStore& m_list;
    bool m_trusted = true;
    uint64_t m_refused = 0;
    OddSieve m_sieve;
};
