// SPDX-License-Identifier: MIT
#pragma once

// What a failed read of the console's key records means, by its Windows error code: a read the
// console cut short (Ctrl-C or Ctrl-Break cancel a waiting read) is tried again once the control
// event has had its say; any other failure is the console gone. Pure, so that it is tested
// anywhere.
namespace windowsRead {

inline constexpr unsigned long operationAborted = 995;  // ERROR_OPERATION_ABORTED

constexpr bool wasCancelled(unsigned long error) { return error == operationAborted; }

}  // namespace windowsRead
