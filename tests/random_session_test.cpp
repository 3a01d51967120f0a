// SPDX-License-Identifier: MIT
// Seeded random sessions of the whole program under a real terminal: random keys of every kind,
// random lines on standard input, and after every key the exact output that a plain model of the
// program predicts; at the end, the echo on the terminal too. PAIRTABLE_SEED=k runs the sessions
// of seeds 320k to 320k+319, so that each k gives sessions of their own; a failure names its seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "key_codes.h"
#include "support/menu_model.h"
#include "support/pty_session.h"

namespace {

constexpr int sessionsPerBlock = 40;
constexpr int blocks = 8;
constexpr int stepsPerSession = 150;

struct KeyChoice {
  std::string bytes;
  int code;
};

const std::vector<KeyChoice> commandKeys = {{"s", 's'}, {"S", 'S'}, {"p", 'p'}, {"P", 'P'}, {"g", 'g'},
                                            {"G", 'G'}, {"c", 'c'}, {"C", 'C'}, {"a", 'a'}, {"A", 'A'}};

// Every other kind of key, none of them Exit. Control keys that raise signals (Ctrl-C, Ctrl-\,
// Ctrl-Z) are left out.
std::vector<KeyChoice> otherKeys() {
  std::vector<KeyChoice> keys;
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    if (ch != 'e' && ch != 'E') {
      keys.push_back({std::string(1, static_cast<char>(ch)), ch});
    }
  }
  for (const int control :
       {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 127}) {
    keys.push_back({std::string(1, static_cast<char>(control)), control});
  }
  const std::vector<KeyChoice> special = {
      {"\x1B[A", key::up},           {"\x1B[B", key::down},         {"\x1B[C", key::right},
      {"\x1B[D", key::left},         {"\x1BOP", key::f1},           {"\x1B[15~", key::function(5)},
      {"\x1B[24~", key::f12},        {"\x1B[3~", key::del},         {"\x1B[5~", key::pageUp},
      {"\x1B[99~", key::unknownKey}, {"\x1Bx", key::alt('x')},      {"\xC3\xA9", 0xE9},
      {"\xE2\x82\xAC", 0x20AC},      {"\xF0\x9F\x98\x80", 0x1F600}, {"\xFF", key::invalidCharacter}};
  // Each special key weighs as much as several plain ones, so that they come up often.
  for (int i = 0; i < 4; ++i) {
    keys.insert(keys.end(), special.begin(), special.end());
  }
  return keys;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng(seed) {}

  bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from.at(std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng));
  }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

  KeyChoice commandKey() {
    if (chance(1)) {
      return {"\x1B", key::escape};  // rare: each lone Escape costs the escape delay
    }
    return chance(75) ? pick(commandKeys) : pick(others);
  }
  KeyChoice getAnswer() {
    static const std::vector<KeyChoice> answers = {{"n", 'n'}, {"N", 'N'}, {"v", 'v'}, {"V", 'V'}};
    return chance(80) ? pick(answers) : anyKey();
  }
  KeyChoice copyAnswer() {
    static const std::vector<KeyChoice> answers = {{"y", 'y'}, {"Y", 'Y'}, {"n", 'n'}};
    return chance(80) ? pick(answers) : anyKey();
  }
  KeyChoice anyKey() {
    static const std::vector<KeyChoice> exits = {{"e", 'e'}, {"E", 'E'}};
    return chance(5) ? pick(exits) : chance(30) ? pick(commandKeys) : pick(others);
  }

  std::string capacityLine() {
    if (chance(75)) {
      return std::to_string(between(0, 8)) + "\n";
    }
    return line();
  }

  std::string line() {
    const int kind = between(0, 99);
    if (kind < 40) {
      return name() + " " + value() + "\n";
    }
    if (kind < 48) {
      return name() + "\n";
    }
    if (kind < 56) {
      return value() + "\n";
    }
    if (kind < 61) {
      return std::string(static_cast<std::size_t>(between(0, 3)), ' ') + "\n";
    }
    if (kind < 66) {
      return word(between(21, 40)) + " " + value() + "\n";
    }
    if (kind < 72) {
      return garbage() + "\n";
    }
    if (kind < 78) {
      return name() + " " + (chance(50) ? "2147483648" : "-99999999999") + "\n";
    }
    if (kind < 86) {
      return name() + " " + value() + " " + name() + " " + value() + "\n";
    }
    if (kind < 92) {
      return name() + " " + value() + "abc\n";
    }
    return name() + " " + value() + " " + name() + "\n";
  }

 private:
  std::string name() {
    static const std::vector<std::string> names = {
        "a", "b", "c", "alpha", "beta", "no", "Zed", "x1", "y3", "k", "abcdefghijklmnopqrst"};
    return chance(85) ? pick(names) : word(between(1, 20));
  }
  std::string value() {
    static const std::vector<std::string> values = {"0",  "1",  "-1",         "7",          "42",
                                                    "-7", "+5", "2147483647", "-2147483648"};
    return chance(70) ? pick(values) : std::to_string(between(-999999, 999999));
  }
  std::string word(int length) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string text;
    for (int i = 0; i < length; ++i) {
      text += letters.at(static_cast<std::size_t>(between(0, static_cast<int>(letters.size()) - 1)));
    }
    return text;
  }
  std::string garbage() {
    std::string text;
    const int length = between(0, 40);
    for (int i = 0; i < length; ++i) {
      text += static_cast<char>(between(0x20, 0x7E));
    }
    return text;
  }

  std::mt19937_64 rng;
  std::vector<KeyChoice> others = otherKeys();
};

constexpr std::uint64_t sessionsPerSeed = std::uint64_t{blocks} * sessionsPerBlock;

std::uint64_t firstSeed() {
  const char* chosen = std::getenv("PAIRTABLE_SEED");
  return (chosen != nullptr ? std::strtoull(chosen, nullptr, 10) : 20261220) * sessionsPerSeed;
}

// What the echo of a key shows on the terminal: its own bytes, when it has a character to show.
std::string echoOf(const KeyChoice& key) { return key::isPrintable(key.code) ? key.bytes : ""; }

void playRandomSession(std::uint64_t seed) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " (PAIRTABLE_SEED=" + std::to_string(seed / sessionsPerSeed) +
               " runs it)");
  Generator random(seed);
  PtySession session({PAIRTABLE});
  MenuModel model;
  bool capacityRead = false;
  std::string expected;
  std::string echoed;

  using Outcome = std::pair<MenuModel, std::string>;
  // Runs the model for one step; whenever it needs more input than it has, types a random line
  // (or, rarely, ends standard input) and runs it again from where it was, as the program waits
  // and goes on. A step that asks for storage the machine may not have gives both outcomes.
  const auto predict = [&](auto&& step) -> std::vector<Outcome> {
    for (;;) {
      try {
        std::vector<Outcome> outcomes;
        for (const bool granted : {true, false}) {
          MenuModel trial = model;
          trial.uncertainStorageGranted = granted;
          trial.metUncertainStorage = false;
          std::string shown = step(trial);
          const bool uncertain = trial.metUncertainStorage;
          outcomes.emplace_back(std::move(trial), std::move(shown));
          if (!uncertain) {
            break;
          }
        }
        return outcomes;
      } catch (const NeedMoreInput&) {
        if (random.chance(2)) {
          model.input.close();
          session.closeInput();
        } else {
          const std::string line = capacityRead ? random.line() : random.capacityLine();
          model.input.append(line);
          session.sendInput(line);
        }
      }
    }
  };
  // Waits for the program to show what one of the outcomes shows, and follows that one.
  const auto follow = [&](const std::vector<Outcome>& outcomes) -> testing::AssertionResult {
    std::vector<std::string> candidates;
    candidates.reserve(outcomes.size());
    for (const auto& outcome : outcomes) {
      candidates.push_back(expected + outcome.second);
    }
    const auto which = session.waitForOneOf(candidates);
    if (!which) {
      return testing::AssertionFailure()
             << "expected \"" << visible(candidates.front()) << "\""
             << (candidates.size() > 1 ? " or \"" + visible(candidates.back()) + "\"" : "")
             << "\nbut it was \"" << visible(session.output()) << "\"";
    }
    model = outcomes[*which].first;
    expected = candidates[*which];
    return testing::AssertionSuccess();
  };

  ASSERT_TRUE(follow(predict([](MenuModel& m) { return m.start(); }))) << "at the start";
  capacityRead = true;
  ASSERT_TRUE(session.waitForKeyMode());

  const auto press = [&](const KeyChoice& key) {
    if (!model.atFinalKey()) {
      echoed += echoOf(key);
    }
    const auto outcomes = predict([&](MenuModel& m) { return m.press(key.code); });
    session.sendKeys(key.bytes);
    return follow(outcomes);
  };
  for (int step = 0; step < stepsPerSession && !model.atFinalKey(); ++step) {
    const bool inDialogue = expected.ends_with("Name or Value") || expected.ends_with("(y/n) ");
    const KeyChoice key = !inDialogue                    ? random.commandKey()
                          : expected.ends_with("(y/n) ") ? random.copyAnswer()
                                                         : random.getAnswer();
    ASSERT_TRUE(press(key)) << "step " << step << ", key \"" << visible(key.bytes) << "\"";
  }
  // Close with a listing of the table, then Exit and one more key of any kind.
  if (!model.atFinalKey()) {
    if (expected.ends_with("Name or Value") || expected.ends_with("(y/n) ")) {
      ASSERT_TRUE(press({"x", 'x'}));
    }
    ASSERT_TRUE(press({"p", 'p'})) << "the final listing";
    ASSERT_TRUE(press({"e", 'e'}));
  }
  ASSERT_TRUE(press(random.anyKey())) << "the final key";
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.output(), expected);
  EXPECT_EQ(session.terminalOutput(), echoed);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

class RandomSessions : public testing::TestWithParam<int> {};

// Every session of the block runs, whether or not one before it failed.
TEST_P(RandomSessions, MatchTheModelKeyByKey) {
  for (int i = 0; i < sessionsPerBlock; ++i) {
    playRandomSession(firstSeed() + static_cast<std::uint64_t>(GetParam() * sessionsPerBlock + i));
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomSessions, testing::Range(0, blocks),
                         [](const testing::TestParamInfo<int>& block) {
                           return "block" + std::to_string(block.param);
                         });

}  // namespace
