#pragma once

#include <cstdint>

// Reads the table's capacity from standard input, asking again until it is a number of at
// least 0 whose storage can be had. The end of standard input gives 0.
std::int32_t readCapacity();

// After a failed read: makes standard input usable again and drops the rest of the typed line,
// so that the next read waits for new input. At the end of input, reads keep failing at once.
void recoverInput();
