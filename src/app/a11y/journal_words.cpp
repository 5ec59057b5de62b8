/*
 * Decides where journal words start and how long they are. Beyond ASCII, word characters are RE2's
 * \pL\pN, cached per block of 256 code points in one table shared by all threads. A word starts
 * after a non-word character or a line feed, and the caret jumps and the lengths for screen
 * readers are both built on that test.
 */
#include "app/a11y/journal_words.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <mutex>
#include <string>

#include <re2/re2.h>

#include "common/text.h"

namespace orlune {
namespace {

constexpr std::size_t kBlockBits = 256;
// The 0x110000 code points make 4352 blocks of 256.
constexpr std::size_t kBlocks = (0x10FFFF + 1) / kBlockBits;

// Asking RE2 for every character of every row cost most of a frame with
// the journal window open. Each block of 256 code points is asked once, on
// first use, so the answer stays RE2's own \pL\pN.
class WordCharTable {
public:
    bool test(char32_t c) {
        const std::size_t block = c / kBlockBits;
        // Acquire pairs with the release in fill, so a block seen as ready has its bits written.
        if (!ready_[block].load(std::memory_order_acquire)) fill(block);
        return bits_[block][c % kBlockBits];
    }

private:
    void fill(std::size_t block) {
        std::lock_guard lock(mutex_);
        // Checked again under the lock: another thread may have filled the block while this one
        // waited.
        if (ready_[block].load(std::memory_order_relaxed)) return;
        static const RE2 word(R"([\pL\pN])");
        std::string utf8;
        for (std::size_t i = 0; i < kBlockBits; ++i) {
            const auto c = static_cast<char32_t>(block * kBlockBits + i);
            // Surrogates are skipped and stay false.
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            utf8.clear();
            append_utf8(utf8, c);
            bits_[block][i] = RE2::FullMatch(utf8, word);
        }
        ready_[block].store(true, std::memory_order_release);
    }

    std::mutex mutex_;
    std::array<std::atomic<bool>, kBlocks> ready_{};
    std::array<std::bitset<kBlockBits>, kBlocks> bits_{};
};

}  // namespace

bool is_journal_word_char_beyond_ascii(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    static WordCharTable table;
    return table.test(c);
}

bool is_journal_word_start(std::u32string_view text, std::size_t i) {
    if (i == 0) return true;
    // After a line feed a word always starts, even on a separator.
    if (text[i - 1] == U'\n') return true;
    return is_journal_word_char(text[i]) && !is_journal_word_char(text[i - 1]);
}

std::size_t journal_word_jump(std::u32string_view text, std::size_t c, bool forward) {
    const std::size_t length = text.size();
    c = std::min(c, length);
    if (forward) {
        // Starting past c moves a caret already on a word start on to the next one.
        for (std::size_t i = c + 1; i < length; ++i) {
            if (is_journal_word_start(text, i)) return i;
        }
        return length;
    }
    // Checks c-1 down to 0, so a caret on a word start goes to the previous start.
    for (std::size_t i = c; i-- > 0;) {
        if (is_journal_word_start(text, i)) return i;
    }
    return 0;
}

std::vector<std::uint8_t> JournalWordLengths::finish() && {
    // The last word runs to the row's end; an empty row pushes nothing, since push(0) adds no
    // length.
    push(count_ - start_);
    return std::move(lengths_);
}

void JournalWordLengths::push(std::size_t n) {
    // A 600-character word becomes 255, 255 and 90.
    while (n > 255) {
        lengths_.push_back(255);
        n -= 255;
    }
    if (n > 0) lengths_.push_back(static_cast<std::uint8_t>(n));
}

std::vector<std::uint8_t> journal_word_lengths(std::u32string_view row) {
    JournalWordLengths lengths;
    for (char32_t c : row) lengths.add(c);
    return std::move(lengths).finish();
}

}  // namespace orlune
