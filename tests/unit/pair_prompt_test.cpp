// SPDX-License-Identifier: MIT
// The pair input form's prompt reaches standard output before the form reads (POSIX only: it looks
// at standard output's descriptor, under C stdio's buffer).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>

#include "pairs/pair.h"

namespace {

// Standard output's descriptor pointed at a file of its own while this lives, so that what has
// reached it can be told from what C stdio still holds.
class StandardOutputInFile {
 public:
  // Standard output is flushed first, so that the file holds only what comes after.
  StandardOutputInFile() : file(std::tmpfile()), saved((std::fflush(stdout), dup(STDOUT_FILENO))) {
    if (file == nullptr || saved < 0 || dup2(fileno(file), STDOUT_FILENO) < 0) {
      ADD_FAILURE() << "cannot point standard output at a file";
    }
  }
  ~StandardOutputInFile() {
    std::fflush(stdout);
    if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
    if (file != nullptr) {
      std::fclose(file);
    }
  }
  StandardOutputInFile(const StandardOutputInFile&) = delete;
  StandardOutputInFile& operator=(const StandardOutputInFile&) = delete;

  // What the descriptor has been given so far.
  [[nodiscard]] std::string reached() const {
    struct stat status {};
    if (file == nullptr || fstat(fileno(file), &status) != 0) {
      return "";
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    const ssize_t got = pread(fileno(file), bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }

 private:
  std::FILE* file;
  int saved;
};

// Input that runs a note of its own the first time it is read, then gives its text.
class FirstReadNoted : public std::streambuf {
 public:
  FirstReadNoted(std::string given, std::function<void()> onFirstRead)
      : text(std::move(given)), note(std::move(onFirstRead)) {}

 protected:
  int_type underflow() override {
    if (read) {
      return traits_type::eof();
    }
    read = true;
    note();
    setg(text.data(), text.data(), text.data() + text.size());
    return traits_type::to_int_type(text.front());
  }

 private:
  std::string text;
  std::function<void()> note;
  bool read = false;
};

// A stream tied to no output flushes nothing before it reads: the form itself must.
TEST(PairInputFormPrompt, HasReachedStandardOutputBeforeTheFirstRead) {
  std::string atFirstRead;
  Pair pair{};
  bool stored = false;
  {
    const StandardOutputInFile output;
    FirstReadNoted input("alpha 42\n", [&] { atFirstRead = output.reached(); });
    std::istream in(&input);
    stored = static_cast<bool>(in >> pair);
  }
  EXPECT_EQ(atFirstRead, "oper vvoda");
  EXPECT_TRUE(stored);
  EXPECT_STREQ(pair.name.data(), "alpha");
  EXPECT_EQ(pair.value, 42);
}

}  // namespace
