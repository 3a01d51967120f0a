// SPDX-License-Identifier: MIT
// The pair array when storage cannot be had, under a lowered address-space limit (POSIX only).
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "pairs/pair_array.h"
#include "support/memory_limit.h"

namespace {

// Maps all the address space that is left, in shrinking blocks down to a page, and gives it back
// at the end. Mapped directly, because malloc keeps reserves of its own.
class AddressSpaceFiller {
 public:
  AddressSpaceFiller() noexcept {
    for (std::size_t size = std::size_t{1} << 24U; size >= pageSize; size /= 2) {
      while (used < blocks.size()) {
        void* block = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
          break;
        }
        blocks.at(used++) = {block, size};
      }
    }
  }
  ~AddressSpaceFiller() {
    for (std::size_t i = 0; i < used; ++i) {
      munmap(blocks.at(i).first, blocks.at(i).second);
    }
  }
  AddressSpaceFiller(const AddressSpaceFiller&) = delete;
  AddressSpaceFiller& operator=(const AddressSpaceFiller&) = delete;

 private:
  static constexpr std::size_t pageSize = 4096;
  std::array<std::pair<void*, std::size_t>, 4096> blocks{};
  std::size_t used = 0;
};

// Storage that cannot be had: every operation answers plainly and the process goes on.
TEST(PairArrayMemory, StorageThatCannotBeHadLeavesArraysWhole) {
  if (!addressSpaceLimitsWork()) {
    GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  }
  constexpr std::size_t limit = std::size_t{512} << 20U;
  constexpr std::int32_t bigCapacity = 12'000'000;  // about 336 MiB of slots: one fits, two do not

  const std::string report = runWithAddressSpaceLimit(limit, [] {
    std::string problems;
    auto expect = [&problems](bool ok, const char* what) {
      if (!ok) {
        problems += what;
        problems += "; ";
      }
    };
    expect(!PairArray::obtain(2'000'000'000).held(), "storage held for a huge capacity");

    const PairArray huge(2'000'000'000);
    expect(huge.getCapacity() == 0 && huge.getCount() == 0, "huge construction not empty");

    PairArray big(bigCapacity);
    expect(big.getCapacity() == bigCapacity, "big construction failed");
    big.insert("kept", 1);

    PairArray small(1);
    small.insert("mine", 2);
    expect(!small.assign(big), "assignment beyond the limit succeeded");
    expect(small.getCapacity() == 1 && small.valueByName("mine") == 2,
           "failed assignment changed the target");
    small = big;
    expect(small.getCapacity() == 1 && small.valueByName("mine") == 2, "failed operator= changed the target");

    {
      // The storage's last page may have room for a few more slots; past it, addSlot must fail.
      const AddressSpaceFiller filler;
      bool refused = false;
      for (int call = 0; call < 1000 && !refused; ++call) {
        const std::int32_t before = big.getCapacity();
        big.addSlot(big);
        refused = big.getCapacity() == before;
        expect(refused || big.getCapacity() == before + 1, "addSlot grew by more than one");
      }
      expect(refused, "addSlot never ran out of storage");
      expect(big.valueByName("kept") == 1 && big.getCount() == 1, "failed addSlot lost a pair");
    }
    const std::int32_t before = big.getCapacity();
    big.addSlot(big);
    expect(big.getCapacity() == before + 1, "addSlot failed once storage was free again");

    expect(!small.init(bigCapacity), "init beyond the limit succeeded");
    expect(small.getCapacity() == 1 && small.valueByName("mine") == 2, "failed init changed the array");

    const PairArray copy(big);
    expect(copy.getCapacity() == 0 && copy.getCount() == 0, "failed copy construction not empty");
    return problems;
  });
  EXPECT_EQ(report, "");
}

}  // namespace
