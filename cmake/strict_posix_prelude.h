// SPDX-License-Identifier: MIT
#pragma once

// For the strict POSIX build (the posix-strict preset) only. With _POSIX_C_SOURCE and without
// _GNU_SOURCE, glibc hides two of its own functions that the C++ standard library's headers call
// (the clock waits of std::condition_variable, the waits of std::atomic). They are declared here
// as glibc declares them, so that only the program's own code is held to POSIX.1-2008.
#include <pthread.h>
#include <time.h>

extern "C" {
int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                           const struct timespec* abstime) noexcept;
long syscall(long number, ...) noexcept;
}
