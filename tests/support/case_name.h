#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names a parameterised case from its label, so that its name reads well and stays the same on
// every build: "ctrl-c at a key" becomes ctrl_c_at_a_key.
inline std::string nameFromLabel(const std::string& label) {
  std::string name;
  for (const char ch : label) {
    if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
      name += ch;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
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
