// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

// Runs action and returns what it wrote to standard output, through C stdio and std::cout alike.
template <typename Action>
std::string capturedStdout(Action&& action) {
  std::cout.flush();
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  action();
  std::cout.flush();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}
