// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Whether this build, and so the program under test, runs under AddressSanitizer.
bool builtWithAddressSanitizer();

// Whether this build can run code under a lowered address-space limit. AddressSanitizer reserves
// terabytes of shadow memory, so under it such a limit stops the process from starting anything.
inline bool addressSpaceLimitsWork() { return !builtWithAddressSanitizer(); }

// Runs check in a child process whose address space is limited to limitBytes. The result is
// empty when the child ended normally and check reported nothing; otherwise it says what went
// wrong: check's own report, or how the child ended.
std::string runWithAddressSpaceLimit(std::size_t limitBytes, const std::function<std::string()>& check);
