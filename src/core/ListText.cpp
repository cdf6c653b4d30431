#include "ListText.h"

#include <algorithm>
#include <cstring>

namespace {
// "00" to "99": the digits go two at a time.
struct Pairs {
    char digits[200];
    constexpr Pairs() : digits() {
        for (int i = 0; i < 100; ++i) {
            digits[2 * i] = static_cast<char>('0' + i / 10);
            digits[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr Pairs kPairs;

int digitCount(uint32_t v) {
    int n = 1;
    for (uint32_t bound = 10; n < 10 && v >= bound; bound *= 10)
        ++n;
    return n;
}
} // namespace

char* listtext::formatLine(uint32_t v, char* out) {
    const int n = digitCount(v);
    char* p = out + n;
    while (v >= 100) {
        const uint32_t pair = v % 100;
        v /= 100;
        p -= 2;
        std::memcpy(p, kPairs.digits + 2 * pair, 2);
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, kPairs.digits + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    out[n] = '\r';
    out[n + 1] = '\n';
    return out + n + 2;
}

namespace {
// "000\r\n" to "999\r\n", each in eight bytes.
struct Triples {
    uint64_t text[1000];
    constexpr Triples() : text() {
        for (uint32_t i = 0; i < 1000; ++i) {
            const uint64_t c[5] = {'0' + i / 100, '0' + i / 10 % 10, '0' + i % 10, '\r', '\n'};
            for (int k = 0; k < 5; ++k)
                text[i] |= c[k] << (8 * k);
        }
    }
};
constexpr Triples kTriples{};

// The lines of ascending values, each made from the one before by adding the gap to its last
// three digits, which are kept as a number; the digits before them change only on a carry. A
// value below 1000, one below the value before or 1000 or more above it is written afresh.
class Lines {
  public:
    // Bytes a line may write beyond its own end.
    static constexpr size_t kSpill = 3;

    char* write(uint32_t v, char* out) {
        const uint32_t gap = v - m_value;
        m_value = v;
        if (gap < 1000 && m_valid) {
            m_low += gap;
            if (m_low >= 1000) {
                m_low -= 1000;
                carry();
            }
        } else if (!restart(v)) {
            return listtext::formatLine(v, out);
        }
        // The leading digits, then the last three and the line end: two stores of eight bytes.
        std::memcpy(out, m_high + sizeof m_high - 8 - m_highDigits, 8);
        std::memcpy(out + m_highDigits, &kTriples.text[m_low], 8);
        return out + m_highDigits + 5;
    }

  private:
    bool restart(uint32_t v) {
        m_valid = v >= 1000;
        if (!m_valid)
            return false;
        m_low = v % 1000;
        uint32_t high = v / 1000;
        m_highDigits = 0;
        for (char* p = m_high + sizeof m_high - 8; high != 0; high /= 10, ++m_highDigits)
            *--p = static_cast<char>('0' + high % 10);
        return true;
    }
    void carry() {
        char* p = m_high + sizeof m_high - 8;
        for (int k = 0; k < m_highDigits; ++k) {
            if (*--p != '9') {
                ++*p;
                return;
            }
            *p = '0';
        }
        *--p = '1';
        ++m_highDigits;
    }

    // The digits before the last three end eight bytes before the end: at most seven of them,
    // read eight at a time.
    char m_high[16] = {};
    int m_highDigits = 0;
    uint32_t m_low = 0;
    uint32_t m_value = 0;
    bool m_valid = false;
};
} // namespace

listtext::Filled listtext::formatLines(const PrimeStore& store, int64_t from, int64_t to, char* out,
                                       size_t room) {
    char* p = out;
    char* const end = out + room;
    Lines lines;
    // Items that surely fit go in one pass each, with no test per line; the passes shrink as
    // the buffer fills, and the last lines are tried one by one.
    while (from < to && static_cast<size_t>(end - p) >= kLineMax + Lines::kSpill) {
        const int64_t n = std::min<int64_t>(
            to - from,
            static_cast<int64_t>((static_cast<size_t>(end - p) - Lines::kSpill) / kLineMax));
        store.forEach(from, from + n, [&p, &lines](uint32_t v) { p = lines.write(v, p); });
        from += n;
    }
    // Read through forEach, never at(): at() moves the store's shared cursor, and the lines may
    // be formatted on another thread than the one that shows the list.
    for (bool fits = true; fits && from < to;) {
        store.forEach(from, from + 1, [&](uint32_t v) {
            fits = static_cast<size_t>(end - p) >= static_cast<size_t>(digitCount(v)) + 2;
            if (fits)
                p = formatLine(v, p);
        });
        if (fits)
            ++from;
    }
    return {from, static_cast<size_t>(p - out)};
}
