/*
 * Folds text for a search that ignores case and accents, and finds matching lines.
 * fold_for_search() lowers the text, turns it into code points and maps each one through the two
 * letter tables or a few fixed expansions. line_matches() and find_line() fold both sides and look
 * for the query as a substring. find_line() folds each line again as it visits it, one step at a
 * time round the list.
 */
#include "app/journal/journal_find.h"

#include <algorithm>

#include "common/text.h"

namespace orlune {
namespace {

// Base letters of U+00E0 … U+00FF, once lowered; 0 keeps the character.
constexpr char kLatin1Base[32] = {'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
                                  0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y'};

}  // namespace

std::u32string fold_for_search(std::string_view text) {
    const std::u32string lowered = to_u32(to_lower_latin(text));
    std::u32string out;
    out.reserve(lowered.size());
    for (char32_t c : lowered) {
        // A table entry of 0 lets the character fall through to the checks below, where it may be
        // expanded to two letters or kept as it is.
        if (c >= 0xE0 && c <= 0xFF && kLatin1Base[c - 0xE0] != 0) {
            out += static_cast<char32_t>(kLatin1Base[c - 0xE0]);
        } else if (c == 0xE6) {
            out += U"ae";
        } else if (c == 0xDF) {
            out += U"ss";
        } else if (c == 0x2019 || c == 0x2018) {
            out += U'\'';
        } else if (c >= 0x100 && c <= 0x17F) {
            // Latin Extended-A, lowered: the base letter of each, "@" for œ.
            static constexpr std::string_view kBases =
                "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
                "lllnnnnnnnnnoooooo@@rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
            // The table holds one letter for each of the 128 code points of the range; the '@'
            // mark is the one that expands to two letters.
            const char base = kBases[c - 0x100];
            if (base == '@') {
                out += U"oe";
            } else {
                out += static_cast<char32_t>(base);
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool line_matches(std::string_view line, std::string_view query) {
    const std::u32string q = fold_for_search(query);
    // A query that folds to nothing never matches, even though an empty string would be found in
    // every line.
    return !q.empty() && fold_for_search(line).find(q) != std::u32string::npos;
}

std::optional<std::size_t> find_line(const std::vector<std::string>& lines, std::string_view query,
                                     std::size_t from, bool older) {
    const std::u32string q = fold_for_search(query);
    const std::size_t n = lines.size();
    if (q.empty() || n == 0) return std::nullopt;
    // A `from` past the end counts as the end.
    const std::size_t start = std::min(from, n);
    for (std::size_t step = 1; step <= n; ++step) {
        // From past the end, the first older line is the last one and the
        // first newer one, going round, the first.
        const std::size_t i = older ? (start + n - step) % n : start == n ? step - 1 : (start + step) % n;
        // With five lines and `from` 2, older lines are visited as 1, 0, 4, 3, 2 and newer ones as
        // 3, 4, 0, 1, 2. The last step comes back to `from`, which is how a lone match there is
        // found. From past the end, newer lines go 0 to 4.
        if (fold_for_search(lines[i]).find(q) != std::u32string::npos) return i;
    }
    return std::nullopt;
}

}  // namespace orlune
