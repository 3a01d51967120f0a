// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <utility>

// Static storage for one object, which the object's owner brings to life and ends, and which the
// end of the program never destroys by itself: the console session's part, whose state is far
// larger than a stack should carry, and which an exit from anywhere must leave alone (the
// platform's exit handler gives the console its settings back; standard output may be gone).
template <typename T>
class NeverDestroyed {
 public:
  constexpr NeverDestroyed() noexcept {}  // NOLINT(*-member-init, *-use-equals-default): nothing lives yet
  ~NeverDestroyed() {}                    // NOLINT(*-use-equals-default): the object is ended by its owner
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;
  NeverDestroyed(NeverDestroyed&&) = delete;
  NeverDestroyed& operator=(NeverDestroyed&&) = delete;

  template <typename... Arguments>
  T* bringToLife(Arguments&&... arguments) noexcept {
    return std::construct_at(&object, std::forward<Arguments>(arguments)...);  // NOLINT(*-union-access)
  }
  void end() noexcept { std::destroy_at(&object); }  // NOLINT(*-union-access)

 private:
  union {
    T object;
  };
};
