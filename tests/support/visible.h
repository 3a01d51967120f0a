// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Shows control characters and other bytes as escapes, for readable failure messages.
std::string visible(std::string_view text);
