// SPDX-License-Identifier: MIT
#include "pairs/name_scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PAIRTABLE_PORTABLE)
#include <emmintrin.h>
#endif

namespace {

using Word = std::uint64_t;

// The three words that together hold a name's 20 characters; the last overlaps the middle one.
// The 21st byte is the terminator in every slot and in every name that fits.
constexpr std::array<std::size_t, 3> wordStarts = {0, 8, maxNameLength - sizeof(Word)};
static_assert(wordStarts.back() + sizeof(Word) == maxNameLength);

Word wordAt(const Pair& slot, std::size_t start) noexcept {
  Word word = 0;
  std::memcpy(&word, slot.name.data() + start, sizeof word);
  return word;
}

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PAIRTABLE_PORTABLE)
#define PAIRTABLE_VECTOR_SCAN 1  // NOLINT(cppcoreguidelines-macro-usage): chooses code, as the #if does
#endif

#ifdef PAIRTABLE_VECTOR_SCAN
// Bytes 0-15 and 4-19 of a name, as two vectors.
struct NameVectors {
  __m128i front;
  __m128i back;
};

NameVectors vectorsOf(const char* name) noexcept {
  NameVectors vectors{_mm_setzero_si128(), _mm_setzero_si128()};
  std::memcpy(&vectors.front, name, sizeof vectors.front);
  std::memcpy(&vectors.back, name + 4, sizeof vectors.back);
  return vectors;
}

// 0xffff when the slot's name is the wanted one: each bit a byte of 0-15 that is equal, and
// of 4-19 too.
unsigned equalBytes(const Pair& slot, const NameVectors& wanted) noexcept {
  const NameVectors bytes = vectorsOf(slot.name.data());
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpeq_epi8(bytes.front, wanted.front), _mm_cmpeq_epi8(bytes.back, wanted.back))));
}
#endif

// The wanted name, zero-padded as a slot's is, as its three words.
class WantedName {
 public:
  explicit WantedName(const char* text, std::size_t length) noexcept {
    std::memcpy(field.data(), text, length);
    for (std::size_t i = 0; i < wordStarts.size(); ++i) {
      std::memcpy(&words.at(i), field.data() + wordStarts.at(i), sizeof(Word));
    }
  }

#ifdef PAIRTABLE_VECTOR_SCAN
  [[nodiscard]] NameVectors vectors() const noexcept { return vectorsOf(field.data()); }
#endif

  [[nodiscard]] Word word(std::size_t which) const noexcept { return words.at(which); }

  // No branch but the caller's: the scans that test every slot whole keep one per slot.
  [[nodiscard]] bool equals(const Pair& slot) const noexcept {
    return ((wordAt(slot, wordStarts[0]) ^ words[0]) | (wordAt(slot, wordStarts[1]) ^ words[1]) |
            (wordAt(slot, wordStarts[2]) ^ words[2])) == 0;
  }

  // The word that turns away the most of samples; when as many, the one with the most bytes
  // that differ from some sample, which in names of one pattern are the bytes that count up and
  // so tell the most names apart; then the later word. Samples equal to the wanted name count
  // for no word.
  [[nodiscard]] std::size_t bestWordAgainst(std::span<const Pair* const> samples) const noexcept {
    std::size_t best = wordStarts.size() - 1;
    int bestScore = -1;
    for (std::size_t which = wordStarts.size(); which-- > 0;) {
      int turnedAway = 0;
      Word differing = 0;
      for (const Pair* sample : samples) {
        const Word difference = wordAt(*sample, wordStarts.at(which)) ^ words.at(which);
        turnedAway += difference != 0 ? 1 : 0;
        differing |= difference;
      }
      int differingBytes = 0;
      for (; differing != 0; differing >>= 8U) {
        differingBytes += (differing & 0xffU) != 0 ? 1 : 0;
      }
      const int score = turnedAway * 16 + differingBytes;
      if (score > bestScore) {
        best = which;
        bestScore = score;
      }
    }
    return best;
  }

 private:
  NameField field{};
  std::array<Word, 3> words{};
};

// Four slots a round, and one branch for the four: a table that defeats every word passes
// every branch that compares a word alone.
const Pair* scanWhole(const Pair* slot, const Pair* last, const WantedName& wanted) noexcept {
#ifdef PAIRTABLE_VECTOR_SCAN
  const NameVectors vectors = wanted.vectors();
#endif
  for (; last - slot >= 4; slot += 4) {
#ifdef PAIRTABLE_VECTOR_SCAN
    // Two loads a slot rather than three; of the masks plus one, only all ones reaches bit 16.
    const bool any = (((equalBytes(slot[0], vectors) + 1) | (equalBytes(slot[1], vectors) + 1) |
                       (equalBytes(slot[2], vectors) + 1) | (equalBytes(slot[3], vectors) + 1)) &
                      0x10000U) != 0;
#else
    const bool any =
        wanted.equals(slot[0]) | wanted.equals(slot[1]) | wanted.equals(slot[2]) | wanted.equals(slot[3]);
#endif
    if (any) {
      for (const Pair* const one : {slot, slot + 1, slot + 2, slot + 3}) {
        if (wanted.equals(*one)) {
          return one;
        }
      }
    }
  }
  for (; slot != last; ++slot) {
    if (wanted.equals(*slot)) {
      return slot;
    }
  }
  return nullptr;
}

// The first slot from `slot` whose word at `start` is `word`, or last. Four slots a round,
// each with its own branch, which is seldom taken and so costs next to nothing.
const Pair* nextPassing(const Pair* slot, const Pair* last, std::size_t start, Word word) noexcept {
  for (; last - slot >= 4; slot += 4) {
    if (wordAt(slot[0], start) == word) {
      return slot;
    }
    if (wordAt(slot[1], start) == word) {
      return slot + 1;
    }
    if (wordAt(slot[2], start) == word) {
      return slot + 2;
    }
    if (wordAt(slot[3], start) == word) {
      return slot + 3;
    }
  }
  for (; slot != last; ++slot) {
    if (wordAt(*slot, start) == word) {
      return slot;
    }
  }
  return last;
}

// How many slots may pass the chosen word without being the name, among the first `scanned`,
// before the word counts as defeated: a few, and then one in 512. Each costs a mispredicted
// branch, which in a scan that streams from memory throws away the hundreds of slots' reads
// already under way: some 200 to 400 cycles, where a slot takes under 2. At that rate they add
// at most about half to the scan.
std::ptrdiff_t allowedFalseHits(std::ptrdiff_t scanned) noexcept { return 4 + scanned / 512; }

// Compares the chosen word of each slot and confirms the whole name out of line. Once too many
// slots pass the word without being the name, it chooses again against the latest of them;
// should that word be defeated too, it compares whole names to the end.
const Pair* scanByWord(const Pair* first, const Pair* last, const WantedName& wanted,
                       std::size_t chosen) noexcept {
  bool chosenAgain = false;
  std::ptrdiff_t falseHits = 0;
  const Pair* since = first;
  for (const Pair* slot = first;; ++slot) {
    slot = nextPassing(slot, last, wordStarts.at(chosen), wanted.word(chosen));
    if (slot == last) {
      return nullptr;
    }
    if (wanted.equals(*slot)) {
      return slot;
    }
    if (++falseHits > allowedFalseHits(slot - since)) {
      if (chosenAgain) {
        return scanWhole(slot + 1, last, wanted);
      }
      const std::array<const Pair*, 1> latest = {slot};
      chosen = wanted.bestWordAgainst(latest);
      chosenAgain = true;
      falseHits = 0;
      since = slot;
    }
  }
}

}  // namespace

const Pair* findName(std::span<const Pair> slots, const char* text) noexcept {
  const std::size_t length = strnlen(text, maxNameLength + 1);
  if (length > maxNameLength || slots.empty()) {
    return nullptr;
  }
  const WantedName wanted(text, length);
  const Pair* const first = slots.data();
  const Pair* const last = first + slots.size();
  // Five slots spread over the table stand for it when the word is chosen.
  const std::size_t quarter = slots.size() / 4;
  const std::array<const Pair*, 5> samples = {first, first + quarter, first + 2 * quarter,
                                              first + 3 * quarter, last - 1};
  if (wanted.equals(*first)) {
    return first;
  }
  return scanByWord(first + 1, last, wanted, wanted.bestWordAgainst(samples));
}
