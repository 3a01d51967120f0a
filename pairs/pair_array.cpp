// SPDX-License-Identifier: MIT
#include "pairs/pair_array.h"

#include <algorithm>
#include <array>
#include <limits>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>

#include "pairs/name_scan.h"
#include "pairs/pair_format.h"
#include "pairs/print.h"
#include "pairs/slot_memory.h"

namespace {

constexpr std::int32_t maxSlots = std::numeric_limits<std::int32_t>::max();

std::size_t toSize(std::int32_t n) noexcept { return static_cast<std::size_t>(n); }

}  // namespace

void PairArray::Storage::ReleaseSlots::operator()(Pair* held) const noexcept { releaseSlots(held); }

PairArray::Slots PairArray::allocateSlots(std::int32_t n) noexcept {
  return Slots(n > 0 ? obtainSlots(toSize(n)) : nullptr);
}

PairArray::PairArray() noexcept { print("Defualt constructor is done!\n"); }

PairArray::PairArray(std::int32_t n) noexcept {
  init(n);
  print("constructor is done!\n");
}

PairArray::PairArray(Storage storage) noexcept
    : data(std::move(storage.data)), capacity(storage.slots), allocated(storage.slots) {
  print("constructor is done!\n");
}

PairArray::PairArray(const PairArray& source) noexcept {
  assign(source);
  print("copy constructor is done\n");
}

// assign handles self-assignment.
PairArray& PairArray::operator=(const PairArray& source) noexcept {  // NOLINT(cert-oop54-cpp)
  assign(source);
  return *this;
}

PairArray::~PairArray() {
  data.reset();
  print("Destructor is done\n");
}

PairArray::Storage PairArray::obtain(std::int32_t n) noexcept {
  Storage storage;
  if (n < 0) {
    return storage;
  }
  storage.data = allocateSlots(n);
  storage.had = n == 0 || storage.data != nullptr;
  storage.slots = storage.had ? n : 0;
  return storage;
}

bool PairArray::init(std::int32_t n) noexcept {
  const std::int32_t granted = std::max(n, 0);
  Slots fresh = allocateSlots(granted);
  if (granted > 0 && !fresh) {
    return false;
  }
  data = std::move(fresh);
  capacity = allocated = granted;
  count = 0;
  return granted == n;
}

// Storage that already holds the source's capacity is kept, so that a repeated Copy costs the
// filled slots' bytes and nothing else: the slots beyond them are never touched. Fresh storage is
// taken before the old is released, so that a Copy that cannot have it loses nothing, and the old
// is released before the pairs are copied, so that the old pairs and the copy are never resident
// together.
bool PairArray::assign(const PairArray& source) noexcept {
  if (&source == this) {
    return true;
  }
  if (source.capacity > allocated) {
    Slots fresh = allocateSlots(source.capacity);
    if (!fresh) {
      return false;
    }
    data = std::move(fresh);
    allocated = source.capacity;
  }
  std::copy_n(source.data.get(), source.count, data.get());
  capacity = source.capacity;
  count = source.count;
  return true;
}

// Grows the storage geometrically, so that a run of addSlot calls costs amortised constant time
// each; when doubling is out of reach it settles for exactly what is wanted.
bool PairArray::reserve(std::int32_t wanted) noexcept {
  if (wanted <= allocated) {
    return true;
  }
  const auto growTo = [this](std::int32_t size) {
    Pair* grown = resizeSlots(data.get(), toSize(size));
    if (grown == nullptr) {
      return false;  // the old storage is as it was
    }
    static_cast<void>(data.release());  // already moved into grown
    data.reset(grown);
    allocated = size;
    return true;
  };
  const std::int32_t doubled = allocated > maxSlots / 2 ? maxSlots : allocated * 2;
  return growTo(std::max(wanted, doubled)) || growTo(wanted);
}

PairArray& PairArray::addSlot(const PairArray& source) noexcept {
  if (source.capacity == maxSlots) {
    return *this;
  }
  const std::int32_t wanted = std::max(source.capacity + 1, count);
  if (reserve(wanted)) {
    capacity = wanted;
  }
  return *this;
}

PairArray& PairArray::setPair(const Pair& pair) noexcept {
  insert(pair.name.data(), pair.value);
  return *this;
}

std::int32_t PairArray::insert(const char* name, std::int32_t value) noexcept {
  if (!fitsName(name)) {
    return notStored;
  }
  if (Pair* slot = find(name)) {
    slot->setValue(value);
    return valueReplaced;
  }
  if (count >= capacity) {
    return notStored;
  }
  Pair& slot = data[toSize(count)];
  slot.setName(name);
  slot.setValue(value);
  ++count;
  return pairAppended;
}

std::int32_t PairArray::valueByName(const char* name) const noexcept {
  const Pair* slot = find(name);
  return slot != nullptr ? slot->value : 0;
}

const char* PairArray::nameByValue(std::int32_t value) const noexcept {
  const auto filled = pairs();
  const auto slot =
      std::find_if(filled.begin(), filled.end(), [value](const Pair& pair) { return pair.value == value; });
  return slot != filled.end() ? slot->name.data() : noName;
}

// Names are unique, so the first match is the only one.
bool PairArray::get(const char* name, std::int32_t& value) const noexcept {
  const Pair* slot = find(name);
  if (slot == nullptr) {
    return false;
  }
  value = slot->value;
  return true;
}

std::span<const Pair> PairArray::pairs() const noexcept { return {data.get(), toSize(count)}; }

Pair* PairArray::find(const char* name) const noexcept {
  const Pair* const found = findName(pairs(), name);
  return found != nullptr ? data.get() + (found - data.get()) : nullptr;
}

namespace {

#ifdef PAIRTABLE_WIDE_NAME_READ
// formatPair over slots, each of which has another slot of the table after it.
template <const PairShape& shape>
__attribute__((target("avx2,bmi"))) char* formatFollowedPairs(char* at,
                                                              std::span<const Pair> slots) noexcept {
  for (const Pair& slot : slots) {
    at = formatFollowedPair(at, &slot, shape);
  }
  return at;
}
#endif

// Where a listing is formatted: in static storage rather than on the stack, which it would take
// the most of; one for both shapes, since a listing never starts while another is under way.
std::array<char, listingPieceSize>& listingPiece() noexcept {
  static std::array<char, listingPieceSize>
      piece;  // NOLINT(*-member-init): only what was formatted is handed on
  return piece;
}

// Formats every pair in shape into pieces that it hands to put; put's false stops the listing.
// ending comes after the last pair.
template <const PairShape& shape, typename Put>
void listInPieces(std::span<const Pair> pairs, std::string_view ending, Put put) {
  std::array<char, listingPieceSize>& piece = listingPiece();
  char* const first = piece.data();
  char* at = first;
  while (!pairs.empty()) {
    // So many pairs surely fit: no check for each one.
    const std::size_t fit =
        std::min(static_cast<std::size_t>(first + piece.size() - at) / pairRoom, pairs.size());
    if (fit == 0) {
      if (!put(first, static_cast<std::size_t>(at - first))) {
        return;
      }
      at = first;
      continue;
    }
    std::span<const Pair> run = pairs.first(fit);
    pairs = pairs.subspan(fit);
#ifdef PAIRTABLE_WIDE_NAME_READ
    if (wideNameReadAvailable()) {
      // Only the table's last slot has no slot after it.
      const std::size_t followed = pairs.empty() ? fit - 1 : fit;
      at = formatFollowedPairs<shape>(at, run.first(followed));
      run = run.subspan(followed);
    }
#endif
    for (const Pair& pair : run) {
      at = formatPair(at, pair, shape);
    }
  }
  if (static_cast<std::size_t>(first + piece.size() - at) < ending.size()) {
    if (!put(first, static_cast<std::size_t>(at - first))) {
      return;
    }
    at = first;
  }
  at = std::copy(ending.begin(), ending.end(), at);
  put(first, static_cast<std::size_t>(at - first));
}

}  // namespace

// Each pair's line, then the empty line; flushed once at the end rather than after every pair, as
// a Pair written alone is.
std::ostream& operator<<(std::ostream& out, const PairArray& array) {
  listInPieces<listedPair>(array.pairs(), "", [&out](const char* bytes, std::size_t size) {
    return static_cast<bool>(out.write(bytes, static_cast<std::streamsize>(size)));
  });
  return out.flush();
}

// The same bytes as a formatted print of "%s=%d " for every pair and then "\n", made in pieces
// and printed as they are.
void printCompact(const PairArray& array) {
  listInPieces<compactEntry>(array.pairs(), "\n",
                             [](const char* bytes, std::size_t size) { return printBytes(bytes, size); });
}
