// SPDX-License-Identifier: MIT
// The session of the run on a POSIX terminal: its part of the platform, kept in static storage.
#include "console/posix/posix_session.h"

#include <atomic>
#include <memory>

namespace {

// Never destroyed by the exit itself: a run that ends by exit gives the terminal its settings
// back through the session's own handler, and standard output may be gone by then.
union PlatformStorage {
  constexpr PlatformStorage() noexcept : none() {}
  ~PlatformStorage() {}  // NOLINT(*-use-equals-default): a union with a member of its own destructor
  PlatformStorage(const PlatformStorage&) = delete;
  PlatformStorage& operator=(const PlatformStorage&) = delete;
  PlatformStorage(PlatformStorage&&) = delete;
  PlatformStorage& operator=(PlatformStorage&&) = delete;

  char none;
  ConsoleSession::Platform platform;
};

PlatformStorage storage;
std::atomic<ConsoleSession*> running{nullptr};

}  // namespace

ConsoleSession::ConsoleSession() noexcept : platform(std::construct_at(&storage.platform, *this)) {
  running.store(this);
}

ConsoleSession::~ConsoleSession() {
  running.store(nullptr);
  std::destroy_at(platform);
}

ConsoleSession* ConsoleSession::current() noexcept { return running.load(); }

std::optional<int> ConsoleSession::readKey(bool withEcho) { return platform->readKey(withEcho); }

void ConsoleSession::beginLineRead(const char* prompt) noexcept { platform->beginLineRead(prompt); }

void ConsoleSession::endLineRead() noexcept { platform->endLineRead(); }

ConsoleSession::TypedLine ConsoleSession::readTypedLine() { return platform->readTypedLine(); }

bool ConsoleSession::dropRestOfTypedLine() noexcept { return platform->dropRestOfTypedLine(); }
