#include "platform/db/TurkishCollation.h"

#ifndef TARVO_SQLITE_DIRECT

namespace db {

int compareTurkish(const char*, qsizetype, const char*, qsizetype) {
    return 0;
}
int compareTurkishByIcu(const char*, qsizetype, const char*, qsizetype) {
    return 0;
}
bool turkishCollationAvailable() {
    return false;
}
bool registerTurkishCollation(sqlite3*) {
    return false;
}

} // namespace db

#else

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace db {

namespace {

// What a character weighs in the table: its primary rank (letter, digit, sign) in the high
// byte and its secondary rank (accent) among characters of the same letter in the low one;
// 0 for a character the table does not know.
using Weight = quint16;

// Two-byte UTF-8 characters the table also knows: the Turkish letters and the circumflexed
// vowels Turkish writes.
constexpr char16_t kExtra[] = {u'Ç', u'ç', u'Ğ', u'ğ', u'İ', u'ı', u'Ö', u'ö', u'Ş', u'ş',
                               u'Ü', u'ü', u'Â', u'â', u'Î', u'î', u'Û', u'û'};

class Collator {
public:
    Collator() {
        UErrorCode st = U_ZERO_ERROR;
        m_coll = ucol_open("tr", &st);
        if (U_FAILURE(st) || !m_coll) {
            m_coll = nullptr;
            return;
        }
        // case-insensitive, accent-sensitive: the secondary level decides
        ucol_setStrength(m_coll, UCOL_SECONDARY);
        buildTable();
    }
    ~Collator() {
        if (m_coll) ucol_close(m_coll);
    }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    bool ok() const { return m_coll != nullptr; }

    int icu(const char* a, qsizetype na, const char* b, qsizetype nb) const {
        UErrorCode st = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(m_coll, a, int32_t(na), b, int32_t(nb), &st);
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }

    // Decodes one character at p (before end) and gives its weight, 0 when unknown.
    Weight next(const unsigned char*& p, const unsigned char* end) const {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            return m_ascii[c];
        }
        if (c >= 0xC3 && c <= 0xC5 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            const Weight w = m_latin[(((c & 0x1F) << 6) | (p[1] & 0x3F)) - kLatinFirst];
            if (w != 0) p += 2;
            return w;
        }
        return 0;
    }

    int compare(const char* a, qsizetype na, const char* b, qsizetype nb) const {
        // blanks at the end do not count, as SQL Server pads the shorter text with them
        while (na > 0 && a[na - 1] == ' ')
            --na;
        while (nb > 0 && b[nb - 1] == ' ')
            --nb;
        // what both begin with alike weighs alike: the comparison starts at the character
        // where their bytes first differ
        qsizetype same = 0;
        const qsizetype shorter = qMin(na, nb);
        while (same < shorter && a[same] == b[same])
            ++same;
        if (same == na && same == nb) return 0;
        const char* const longer = same < na ? a : b; // the one that has a byte there
        while (same > 0 && (static_cast<unsigned char>(longer[same]) & 0xC0) == 0x80)
            --same; // back to the start of that character
        const auto* p = reinterpret_cast<const unsigned char*>(a) + same;
        const auto* q = reinterpret_cast<const unsigned char*>(b) + same;
        const unsigned char* const pe = reinterpret_cast<const unsigned char*>(a) + na;
        const unsigned char* const qe = reinterpret_cast<const unsigned char*>(b) + nb;
        // Every known character has exactly one primary weight, and its accent (if any) only
        // secondary ones: so the primary weights decide first, and where they are all equal
        // the first differing accent does, as in the collation itself.
        int accent = 0;
        while (p < pe && q < qe) {
            const Weight x = next(p, pe);
            const Weight y = next(q, qe);
            if (x == 0 || y == 0) return icu(a, na, b, nb);
            if ((x >> 8) != (y >> 8)) return (x >> 8) < (y >> 8) ? -1 : 1;
            if (accent == 0 && x != y) accent = x < y ? -1 : 1;
        }
        // the longer text is the greater one only if what it has more counts
        const unsigned char* r = p < pe ? p : q;
        const unsigned char* const re = p < pe ? pe : qe;
        while (r < re)
            if (next(r, re) == 0) return icu(a, na, b, nb);
        if (p < pe) return 1;
        if (q < qe) return -1;
        return accent;
    }

private:
    // Each known character's weights, read from the collation itself: characters are ranked
    // by comparing them one with another, first letter by letter, then accent by accent.
    void buildTable() {
        std::vector<char16_t> chars;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            chars.push_back(c);
        for (char16_t c : kExtra)
            chars.push_back(c);
        // a character the table could not describe (several letters, or none) stays unknown
        std::erase_if(chars, [this](char16_t c) { return !singleLetter(c); });

        UErrorCode st = U_ZERO_ERROR;
        UCollator* primary = ucol_open("tr", &st);
        if (U_FAILURE(st) || !primary) return;
        ucol_setStrength(primary, UCOL_PRIMARY);
        const auto cmp = [](UCollator* coll, char16_t x, char16_t y) {
            return ucol_strcoll(coll, reinterpret_cast<const UChar*>(&x), 1, reinterpret_cast<const UChar*>(&y), 1);
        };
        std::stable_sort(chars.begin(), chars.end(), [&](char16_t x, char16_t y) {
            const UCollationResult r = cmp(primary, x, y);
            return r == UCOL_LESS || (r == UCOL_EQUAL && cmp(m_coll, x, y) == UCOL_LESS);
        });
        int primaryRank = 0, secondaryRank = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || cmp(primary, chars[i - 1], chars[i]) != UCOL_EQUAL) {
                ++primaryRank;
                secondaryRank = 1;
            } else if (cmp(m_coll, chars[i - 1], chars[i]) != UCOL_EQUAL) {
                ++secondaryRank;
            }
            if (primaryRank > 255 || secondaryRank > 255) break;
            set(chars[i], Weight((primaryRank << 8) | secondaryRank));
        }
        ucol_close(primary);
    }

    // One weight with a primary part, any others accents only.
    bool singleLetter(char16_t c) const {
        UErrorCode st = U_ZERO_ERROR;
        UCollationElements* e = ucol_openElements(m_coll, reinterpret_cast<const UChar*>(&c), 1, &st);
        if (U_FAILURE(st)) return false;
        int primaries = 0;
        bool ok = true;
        for (int32_t ce = ucol_next(e, &st); ce != UCOL_NULLORDER && U_SUCCESS(st); ce = ucol_next(e, &st)) {
            if (ucol_primaryOrder(ce) != 0)
                ++primaries;
            else if (primaries == 0)
                ok = false; // an accent before the letter
        }
        ucol_closeElements(e);
        return ok && U_SUCCESS(st) && primaries == 1;
    }

    void set(char16_t c, Weight w) {
        if (c < 0x80)
            m_ascii[c] = w;
        else if (c >= kLatinFirst && c < kLatinFirst + m_latin.size())
            m_latin[c - kLatinFirst] = w;
    }

    // the characters of two-byte UTF-8 with a lead byte of C3 to C5
    static constexpr char16_t kLatinFirst = 0xC0;
    UCollator* m_coll = nullptr;
    std::array<Weight, 128> m_ascii{};
    std::array<Weight, 0x180 - kLatinFirst> m_latin{};
};

const Collator& collator() {
    static const Collator c;
    return c;
}

int sqliteCompare(void*, int na, const void* a, int nb, const void* b) {
    return compareTurkish(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

int compareTurkish(const char* a, qsizetype na, const char* b, qsizetype nb) {
    return collator().compare(a, na, b, nb);
}

int compareTurkishByIcu(const char* a, qsizetype na, const char* b, qsizetype nb) {
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    return collator().icu(a, na, b, nb);
}

bool turkishCollationAvailable() {
    return collator().ok();
}

bool registerTurkishCollation(sqlite3* db) {
    if (!db || !turkishCollationAvailable()) return false;
    return sqlite3_create_collation_v2(db, kTurkishCollation, SQLITE_UTF8, nullptr, sqliteCompare, nullptr) ==
           SQLITE_OK;
}

} // namespace db

#endif
