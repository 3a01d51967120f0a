// SPDX-License-Identifier: MIT
#pragma once

#include <istream>

// Drops a UTF-8 byte-order mark (EF BB BF) at the very start of the stream, as common Windows
// editors write one at the start of a text file; without it the first line would not read. Only
// the first call looks: a mark anywhere later is text. A start that only begins like the mark is
// left in the stream as far as the stream can give it back.
void skipByteOrderMark(std::istream& in);
