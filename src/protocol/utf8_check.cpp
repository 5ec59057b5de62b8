/*
 * Checks that bytes are well-formed UTF-8 and, if they are not, reports where the first bad
 * sequence starts and how long it is. check_utf8 first tries a 16-byte SSSE3 validator when the
 * build targets x86-64 with GCC or Clang and the CPU supports SSSE3. That pass only answers yes or
 * no, so any failure is rerun through the byte-by-byte scan, which finds the reported position.
 * describe turns the result into message text.
 */
#include "protocol/utf8_check.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Defined only where the vector path and its runtime CPU check compile.
#define ORLUNE_UTF8_SSSE3 1
#endif

namespace orlune::proto {
namespace {

// find_utf8_error reads eight bytes as one word and treats the lowest set bit as belonging to the
// first byte, which holds only on little-endian machines.
static_assert(std::endian::native == std::endian::little);

// Keeps the top bit of each of eight bytes; a zero result means all eight are ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// memcpy reads the eight bytes from any alignment without breaking aliasing rules.
inline std::uint64_t load64(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

#ifdef ORLUNE_UTF8_SSSE3
// Sixteen bytes at a time with nibble lookup tables (Keiser and Lemire,
// "Validating UTF-8 in less than one instruction per byte"). Each table gives,
// for one nibble of a byte pair, the faults that pair could be; a fault is
// real when all three nibbles agree.
constexpr char kTooShort = 1 << 0;    // lead then ASCII or lead
constexpr char kTooLong = 1 << 1;     // ASCII then continuation
constexpr char kOverlong3 = 1 << 2;   // E0 80..9F
constexpr char kTooLarge = 1 << 3;    // F4 90.. and above
constexpr char kSurrogate = 1 << 4;   // ED A0..BF
constexpr char kOverlong2 = 1 << 5;   // C0 or C1 lead
constexpr char kTooLarge1000 = 1 << 6;  // F5.. 80..8F
constexpr char kOverlong4 = 1 << 6;   // F0 80..8F
constexpr char kTwoConts = static_cast<char>(1 << 7);  // continuation then continuation
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

// The target attribute lets SSSE3 instructions compile in this function alone; check_utf8 calls it
// only after cpu_has_ssse3 returns true.
__attribute__((target("ssse3"))) bool valid_utf8_ssse3(const unsigned char* s, std::size_t n) {
    const __m128i first_high = _mm_setr_epi8(
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
        kTwoConts, kTwoConts, kTwoConts, kTwoConts,
        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    const __m128i first_low = _mm_setr_epi8(
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
        kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000);
    const __m128i second_high = _mm_setr_epi8(
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort, kTooShort, kTooShort, kTooShort);
    // Bytes above these limits at the end of a block still expect continuations.
    const __m128i tail_limit = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1),
                                             static_cast<char>(0xC0 - 1));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i third_from = _mm_set1_epi8(static_cast<char>(0xE0 - 0x80));
    const __m128i fourth_from = _mm_set1_epi8(static_cast<char>(0xF0 - 0x80));
    const __m128i high_bit = _mm_set1_epi8(static_cast<char>(0x80));

    // prev holds the previous block, so each byte can be lined up with the one to three bytes
    // before it. error gathers faults from every block and is tested only at the end.
    __m128i prev = _mm_setzero_si128();
    __m128i prev_incomplete = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();

    // Carries the same target attribute so the intrinsics inside the lambda compile too.
    auto step = [&](__m128i in) __attribute__((target("ssse3"))) {
        // An all-ASCII block cannot continue a sequence, so any lead left open at the end of the
        // previous block is an error here.
        if (_mm_movemask_epi8(in) == 0) {
            error = _mm_or_si128(error, prev_incomplete);
            prev_incomplete = _mm_setzero_si128();
            prev = in;
            return;
        }
        // Lines each byte up with its predecessor, using the previous block's last byte for the
        // first lane. The two lookups on the predecessor's nibbles and the one on this byte's high
        // nibble are ANDed, so only faults all three agree on remain.
        const __m128i prev1 = _mm_alignr_epi8(in, prev, 15);
        const __m128i b1h = _mm_shuffle_epi8(first_high, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
        const __m128i b1l = _mm_shuffle_epi8(first_low, _mm_and_si128(prev1, nibble));
        const __m128i b2h = _mm_shuffle_epi8(second_high, _mm_and_si128(_mm_srli_epi16(in, 4), nibble));
        const __m128i special = _mm_and_si128(_mm_and_si128(b1h, b1l), b2h);
        const __m128i prev2 = _mm_alignr_epi8(in, prev, 14);
        const __m128i prev3 = _mm_alignr_epi8(in, prev, 13);
        // The high bit is kept where a byte two back is at least 0xE0 or three back at least 0xF0,
        // meaning a continuation is required. XOR with special cancels the matching
        // two-continuations bit there, so a missing or an unexpected continuation both leave a
        // fault.
        const __m128i must_continue = _mm_and_si128(
            _mm_or_si128(_mm_subs_epu8(prev2, third_from), _mm_subs_epu8(prev3, fourth_from)), high_bit);
        error = _mm_or_si128(error, _mm_xor_si128(must_continue, special));
        // Nonzero only in the last three lanes, for leads that need more bytes than the block has
        // left. The next block's lookups see them through prev; otherwise the ASCII shortcut or
        // the final check reports them.
        prev_incomplete = _mm_subs_epu8(in, tail_limit);
        prev = in;
    };

    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    // Example with n = 40: two full blocks cover 32 bytes, then bytes 24 to 39 are checked again
    // with bytes 8 to 23 as their predecessors. Checking valid bytes twice adds no fault, because
    // errors are only ORed.
    if (i < n && n >= 32) {
        // Check the last sixteen bytes again, overlapping, with their true
        // predecessors: cheaper than copying a padded tail.
        prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 32));
        step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
    } else if (i < n) {
        // Texts under 32 bytes with a remainder are zero-padded. The padding reads as ASCII, so a
        // sequence cut off by the text's end is still flagged.
        alignas(16) unsigned char last[16] = {};
        std::memcpy(last, s + i, n - i);
        step(_mm_load_si128(reinterpret_cast<const __m128i*>(last)));
    }
    // Catches a text whose last block ends on an unfinished sequence.
    error = _mm_or_si128(error, prev_incomplete);
    // The text is valid only if all sixteen error bytes are zero.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

bool cpu_has_ssse3() {
    // Prepares the feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
#endif

// Byte by byte, naming the first bad sequence.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Most game text is ASCII with a scattering of accents: skip plain
        // runs eight bytes at a time and decode only around the accents.
        if (i + 8 <= n) {
            const std::uint64_t high = load64(s + i) & kHighBits;
            if (high == 0) {
                i += 8;
                continue;
            }
            // Jumps to the first non-ASCII byte. For bytes 61 62 C3 A9 the lowest set bit is 23,
            // so i advances by 2 and lands on the C3 lead.
            i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
        } else if (s[i] < 0x80) {
            ++i;
            continue;
        }

        const unsigned char b = s[i];
        const std::size_t start = i;
        // error_len counts the bytes from the lead up to, but not including, the first byte that
        // breaks the sequence. nullopt means the text ended before the sequence could be judged.
        auto fail = [&](std::optional<std::size_t> len) { return Utf8Error{start, len}; };
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= n) return fail(std::nullopt);
            if (!is_cont(s[i + 1])) return fail(1);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 1 >= n) return fail(std::nullopt);
            const unsigned char c1 = s[i + 1];
            // After E0 the second byte must be A0..BF to exclude overlong forms, and after ED it
            // must be 80..9F to exclude surrogates. F0 and F4 below bound the four-byte forms the
            // same way.
            const bool ok1 = (b == 0xE0)   ? (c1 >= 0xA0 && c1 <= 0xBF)
                             : (b == 0xED) ? (c1 >= 0x80 && c1 <= 0x9F)
                                           : is_cont(c1);
            if (!ok1) return fail(1);
            if (i + 2 >= n) return fail(std::nullopt);
            if (!is_cont(s[i + 2])) return fail(2);
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 1 >= n) return fail(std::nullopt);
            const unsigned char c1 = s[i + 1];
            const bool ok1 = (b == 0xF0)   ? (c1 >= 0x90 && c1 <= 0xBF)
                             : (b == 0xF4) ? (c1 >= 0x80 && c1 <= 0x8F)
                                           : is_cont(c1);
            if (!ok1) return fail(1);
            if (i + 2 >= n) return fail(std::nullopt);
            if (!is_cont(s[i + 2])) return fail(2);
            if (i + 3 >= n) return fail(std::nullopt);
            if (!is_cont(s[i + 3])) return fail(3);
            i += 4;
        } else {
            // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so they fail with
            // length one.
            return fail(1);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Utf8Error> check_utf8(std::string_view bytes) {
#ifdef ORLUNE_UTF8_SSSE3
    // Evaluated once, on the first call.
    static const bool fast = cpu_has_ssse3();
    if (fast && valid_utf8_ssse3(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        return std::nullopt;
    }
#endif
    return find_utf8_error(bytes);
}

std::string describe(const Utf8Error& error) {
    // A present error_len picks the invalid-sequence wording and an absent one the incomplete
    // wording; valid_up_to gives the index in both.
    if (error.error_len) {
        return "invalid utf-8 sequence of " + std::to_string(*error.error_len) +
               " bytes from index " + std::to_string(error.valid_up_to);
    }
    return "incomplete utf-8 byte sequence from index " + std::to_string(error.valid_up_to);
}

}  // namespace orlune::proto
