// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>

#include "pairs/pair.h"

// The text nameByValue returns when no pair holds the value. Callers test for it by identity.
inline constexpr char noName[] = "no";  // NOLINT(*-avoid-c-arrays): one object, compared by address

// A table of name/value pairs with a fixed capacity and unique names. Slots fill from the front
// and keep their order. Construction and destruction print a trace line.
//
// Every filled slot holds its name zero-padded to the end of the field (Pair::setName writes it
// so, and copies copy whole slots), which lets a lookup compare names as fixed-width words.
//
// No operation throws. Storage that cannot be had leaves an array empty (construction) or
// unchanged (init, assign, addSlot), and the operations that can fail say so.
class PairArray {
 public:
  // insert's results.
  static constexpr std::int32_t notStored = 0;  // the table is full, or the name too long
  static constexpr std::int32_t pairAppended = 1;
  static constexpr std::int32_t valueReplaced = 2;

  // Storage for a table of a capacity, had before the table that takes it: asking whether a
  // capacity can be had and then asking again for the table could see the second request fail.
  class Storage {
   public:
    // Whether the storage was had: a capacity of 0 needs none and is always had.
    [[nodiscard]] bool held() const noexcept { return had; }
    // The capacity it holds; 0 when not held.
    [[nodiscard]] std::int32_t capacity() const noexcept { return slots; }

   private:
    friend class PairArray;
    struct ReleaseSlots {
      void operator()(Pair* held) const noexcept;
    };
    std::unique_ptr<Pair[], ReleaseSlots> data;  // NOLINT(*-avoid-c-arrays)
    std::int32_t slots = 0;
    bool had = false;
  };
  // Storage for n slots; not held when n is negative or the storage cannot be had.
  [[nodiscard]] static Storage obtain(std::int32_t n) noexcept;

  PairArray() noexcept;
  // A negative capacity, or one whose storage cannot be had, gives an empty array of capacity 0.
  explicit PairArray(std::int32_t n) noexcept;
  // The table takes storage as it is, of its capacity; storage not held gives capacity 0.
  explicit PairArray(Storage storage) noexcept;
  PairArray(const PairArray& source) noexcept;
  PairArray& operator=(const PairArray& source) noexcept;
  ~PairArray();

  // Empties the array and gives it capacity n. False, and nothing changed, when the storage
  // cannot be had; a negative n gives capacity 0 and false.
  bool init(std::int32_t n) noexcept;
  // Copy assignment that reports whether it took place; on false the array is as it was. Storage
  // that already holds the source's capacity is kept.
  bool assign(const PairArray& source) noexcept;
  // Capacity becomes the source's plus one, never below count. Unchanged when storage fails.
  PairArray& addSlot(const PairArray& source) noexcept;

  PairArray& setPair(const Pair& pair) noexcept;
  // notStored, pairAppended or valueReplaced. A name longer than 20 characters is not stored.
  std::int32_t insert(const char* name, std::int32_t value) noexcept;

  // 0 when no pair has the name.
  [[nodiscard]] std::int32_t valueByName(const char* name) const noexcept;
  // The name field of the first pair holding value, or noName. Valid until the storage changes.
  [[nodiscard]] const char* nameByValue(std::int32_t value) const noexcept;
  // Stores the value of the pair with that name in value; false, value untouched, if none has it.
  bool get(const char* name, std::int32_t& value) const noexcept;

  [[nodiscard]] std::int32_t getCapacity() const noexcept { return capacity; }
  [[nodiscard]] std::int32_t getCount() const noexcept { return count; }
  [[nodiscard]] std::span<const Pair> pairs() const noexcept;

 private:
  // The benchmarks' way to fill a table of a million pairs, slot by slot as setPair writes them:
  // through setPair itself that would cost a scan for every pair.
  friend struct DirectFill;

  using Slots = std::unique_ptr<Pair[], Storage::ReleaseSlots>;  // NOLINT(*-avoid-c-arrays)

  static Slots allocateSlots(std::int32_t n) noexcept;
  bool reserve(std::int32_t wanted) noexcept;
  [[nodiscard]] Pair* find(const char* name) const noexcept;

  Slots data;
  std::int32_t capacity = 0;
  std::int32_t count = 0;
  std::int32_t allocated = 0;  // slots the storage holds; capacity never exceeds it
};

// Both listings are formatted into pieces of at most this many bytes, each handed to the stream
// in one call. Every piece costs a write or two and a wake-up of whoever reads a pipe, so pieces
// of several pipes' worth keep that cost small beside the copying; and one still fits on the
// stack.
inline constexpr std::size_t listingPieceSize = std::size_t{256} * 1024;

// Every pair in its output form, each followed by an empty line. The same bytes as writing each
// pair and an empty line in turn, but flushed once, at the end.
std::ostream& operator<<(std::ostream& out, const PairArray& array);

// Every pair as "name=value " on one line, then the line end, on standard output.
void printCompact(const PairArray& array);
