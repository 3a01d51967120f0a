// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

// Names a parameterised case from its label, so that its name reads well and stays the same on
// every build: "ctrl-c at a key" becomes ctrl_c_at_a_key. A sign that begins a word is spelled
// out, so that inputs that differ only by it keep their names apart: "beta -7" becomes
// beta_minus7, "plus +5" plus_plus5.
inline std::string nameFromLabel(const std::string& label) {
  std::string name;
  bool wordStart = true;
  for (const char ch : label) {
    const bool alphanumeric = std::isalnum(static_cast<unsigned char>(ch)) != 0;
    if (alphanumeric) {
      name += ch;
    } else if (wordStart && (ch == '-' || ch == '+')) {
      name += ch == '-' ? "minus" : "plus";
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
    wordStart = !alphanumeric && std::isspace(static_cast<unsigned char>(ch)) != 0;
  }
  while (!name.empty() && name.back() == '_') {
    name.pop_back();
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: every case type with a label in `what`.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return nameFromLabel(info.param.what);
  }
};

// A case of a parameter table that carries its label in `what`.
template <typename Case>
concept LabelledCase = requires(const Case& c) {
  { c.what } -> std::convertible_to<std::string_view>;
};

// GoogleTest prints a parameter through its UniversalPrinter: in a failure's report, and in the
// list of tests that ctest takes the tests' names from. A labelled case prints as its label.
namespace testing::internal {
template <LabelledCase Case>
class UniversalPrinter<Case> {
 public:
  // NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest calls
  static void Print(const Case& c, std::ostream* out) { *out << c.what; }
};
}  // namespace testing::internal
