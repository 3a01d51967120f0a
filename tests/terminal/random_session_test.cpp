// SPDX-License-Identifier: MIT
// Seeded random sessions of the whole program under a real terminal: random keys of every kind,
// random lines on standard input, and after every key the exact output that a plain model of the
// program predicts; at the end, the echo on the terminal too. Standard input is a pipe, or the
// terminal itself: then the lines are typed through the program's own editor, slips put right
// with its editing keys, and the program is stopped and continued, in a line or at a key, or
// ended by a signal. Each run plays sessions of its own; a failure names the PAIRTABLE_SEED that
// plays them again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "console/input/key_codes.h"
#include "support/models/menu_model.h"
#include "support/pty_session.h"

namespace {

constexpr int sessionsPerBlock = 40;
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
      {"\xE2\x82\xAC", 0x20AC},      {"\xF0\x9F\x98\x80", 0x1F600}, {"\xFF", key::rawByte(0xFF)}};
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

// Today's line editing as the terminal shows it: characters added at the end and erased from
// the end, a wide one by both its columns.
class TypedLine {
 public:
  struct Keystroke {
    std::string bytes;
    std::string echo;
    std::string textAfter;        // the line as the editor holds it after this key
    bool typesCharacter = false;  // one the editor takes into the line
  };

  // A character the editor takes as it is (a tab as a blank).
  void type(const std::string& bytes, bool wide = false) {
    const std::string stored = bytes == "\t" ? " " : bytes;
    characters.push_back({stored, wide});
    keystrokes.push_back({bytes, stored, text(), true});
  }
  void erase(const std::string& key) {
    std::string echo;
    eraseOne(echo);
    keystrokes.push_back({key, echo, text()});
  }
  // The blanks before the end, then the word before them.
  void eraseWord() {
    std::string echo;
    while (!characters.empty() && characters.back().bytes == " ") {
      eraseOne(echo);
    }
    while (!characters.empty() && characters.back().bytes != " ") {
      eraseOne(echo);
    }
    keystrokes.push_back({"\x17", echo, text()});
  }
  void eraseAll() {
    std::string echo;
    while (!characters.empty()) {
      eraseOne(echo);
    }
    keystrokes.push_back({"\x15", echo, text()});
  }
  void enter() {
    keystrokes.push_back({"\r", "\r\n", text()});
    ended = true;
  }
  // Ctrl-D after some text hands that text on, with no line end.
  void endOfFileAfterText() { keystrokes.push_back({"\x04", "", text()}); }

  [[nodiscard]] std::string text() const {
    std::string all;
    for (const Character& character : characters) {
      all += character.bytes;
    }
    return all;
  }
  [[nodiscard]] bool empty() const { return characters.empty(); }
  // What standard input gets of it: the text, and the line end if Enter ended it.
  [[nodiscard]] std::string input() const { return text() + (ended ? "\n" : ""); }
  [[nodiscard]] const std::vector<Keystroke>& typed() const { return keystrokes; }

 private:
  struct Character {
    std::string bytes;
    bool wide;
  };
  void eraseOne(std::string& echo) {
    if (characters.empty()) {
      return;
    }
    echo += characters.back().wide ? "\b\b  \b\b" : "\b \b";
    characters.pop_back();
  }

  std::vector<Character> characters;
  std::vector<Keystroke> keystrokes;
  bool ended = false;
};

// Types line the way a person might: slips put right with the editing keys on the way. What the
// editor makes of the keys is what the program reads, so a slip may change the line.
TypedLine typedWithSlips(Generator& random, const std::string& line) {
  struct Slip {
    std::string bytes;
    bool wide;
  };
  static const std::vector<Slip> slips = {{"q", false},
                                          {"7", false},
                                          {" ", false},
                                          {"\t", false},
                                          {"\xC3\xA9", false},
                                          {"\xE4\xB8\xAD", true},
                                          {"\xF0\x9F\x98\x80", true}};
  TypedLine typed;
  const std::string wanted = line.substr(0, line.size() - 1);  // without its line end
  for (std::size_t at = 0; at < wanted.size(); ++at) {
    if (random.chance(8)) {
      const int kind = random.between(0, 2);
      const int count = random.between(1, 3);
      for (int i = 0; i < count; ++i) {
        const Slip& slip = random.pick(slips);
        typed.type(slip.bytes, slip.wide);
      }
      if (kind == 0) {
        for (int i = 0; i < count + random.between(0, 1); ++i) {
          typed.erase(random.chance(50) ? "\x7F" : "\b");
        }
      } else if (kind == 1) {
        typed.eraseWord();
      } else {
        typed.eraseAll();
        for (std::size_t again = 0; again < at; ++again) {
          typed.type(std::string(1, wanted[again]));
        }
      }
    }
    typed.type(random.chance(5) && wanted[at] == ' ' ? "\t" : std::string(1, wanted[at]));
  }
  if (!typed.empty() && random.chance(5)) {
    typed.endOfFileAfterText();
  } else {
    typed.enter();
  }
  return typed;
}

// Where a session's standard input comes from.
enum class Input : std::uint8_t { pipe, terminal };

struct Block {
  Input input;
  int index;
  bool fixed = false;  // the same sessions in every run, beside the run's own
};

// The run seed of the fixed blocks: a failure there fails every run until it is mended.
constexpr std::uint64_t fixedRunSeed = 41;

constexpr int pipeBlocks = 8;
constexpr int terminalBlocks = 4;
constexpr int sessionsPerTerminalBlock = 25;
constexpr std::uint64_t sessionsPerSeed = (std::uint64_t{pipeBlocks} * sessionsPerBlock) +
                                          (std::uint64_t{terminalBlocks} * sessionsPerTerminalBlock);

// PAIRTABLE_SEED=k replays the sessions of k; without it each run takes a k of its own, so that
// every run plays sessions not played before.
std::uint64_t seedOfTheRun() {
  static const std::uint64_t chosen = []() -> std::uint64_t {
    const char* given = std::getenv("PAIRTABLE_SEED");
    if (given != nullptr) {
      return std::strtoull(given, nullptr, 10);
    }
    return std::uint64_t{std::random_device{}()};
  }();
  return chosen;
}

std::uint64_t firstSeed(const Block& block) {
  const std::uint64_t start = (block.fixed ? fixedRunSeed : seedOfTheRun()) * sessionsPerSeed;
  if (block.input == Input::pipe) {
    return start + (static_cast<std::uint64_t>(block.index) * sessionsPerBlock);
  }
  return start + (std::uint64_t{pipeBlocks} * sessionsPerBlock) +
         (static_cast<std::uint64_t>(block.index) * sessionsPerTerminalBlock);
}

// What the echo of a key shows on the terminal (one set for UTF-8): its own bytes, when it has a
// character to show, and a question mark for a byte that is none.
std::string echoOf(const KeyChoice& key) {
  if (key::isRawByte(key.code)) {
    return "?";
  }
  return key::isPrintable(key.code) ? key.bytes : "";
}

struct FatalSignal {
  int signal;
  std::string typed;  // the key that raises it, or none: then it is sent
};

const std::vector<FatalSignal> fatalSignals = {{SIGINT, "\x03"}, {SIGQUIT, "\x1C"}, {SIGINT, ""},
                                               {SIGTERM, ""},    {SIGHUP, ""},      {SIGUSR1, ""}};

class RandomSession {
 public:
  RandomSession(std::uint64_t seed, Input input)
      : random(seed), onTerminal(input == Input::terminal), session({PAIRTABLE}, optionsFor(input)) {}

  void play() {
    if (onTerminal) {
      ASSERT_TRUE(session.waitForKeyMode()) << "key mode from the start";
    }
    ASSERT_TRUE(follow(predict([](MenuModel& m) { return m.start(); }))) << "at the start";
    capacityRead = true;
    ASSERT_TRUE(session.waitForKeyMode());

    for (int step = 0; step < stepsPerSession && !model.atFinalKey(); ++step) {
      if (onTerminal && random.chance(3)) {
        ASSERT_NO_FATAL_FAILURE(stopAndContinueAtAKey()) << "before step " << step;
      }
      if (onTerminal && random.chance(1)) {
        ASSERT_NO_FATAL_FAILURE(dieOfASignal()) << "at step " << step;
        return;
      }
      const bool inDialogue = expected.ends_with("Name or Value") || expected.ends_with("(y/n) ");
      const KeyChoice key = !inDialogue                    ? random.commandKey()
                            : expected.ends_with("(y/n) ") ? random.copyAnswer()
                                                           : random.getAnswer();
      ASSERT_TRUE(press(besideTheLastKey(key)))
          << "step " << step << ", key \"" << visible(key.bytes) << "\"";
    }
    // Close with a listing of the table, then Exit and one more key of any kind.
    if (!model.atFinalKey()) {
      if (expected.ends_with("Name or Value") || expected.ends_with("(y/n) ")) {
        ASSERT_TRUE(press({"x", 'x'}));
      }
      ASSERT_TRUE(press({"p", 'p'})) << "the final listing";
      ASSERT_TRUE(press({"e", 'e'}));
    }
    if (onTerminal && random.chance(5)) {
      ASSERT_NO_FATAL_FAILURE(dieOfASignal()) << "at the final key";
      return;
    }
    ASSERT_TRUE(press(besideTheLastKey(random.anyKey()))) << "the final key";
    const PtySession::Ending end = session.waitForEnd();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(session.waitForOutput(expected));
    EXPECT_TRUE(session.waitForTerminalOutput(echoed));
    EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
  }

 private:
  using Outcome = std::pair<MenuModel, std::string>;

  static PtySession::Options optionsFor(Input input) {
    PtySession::Options options;
    options.stdinFromTerminal = input == Input::terminal;
    // A terminal of no known kind: the line is edited at its end only, as the echo here expects.
    options.environment = {"TERM=dumb"};
    return options;
  }

  // Runs the model for one step; whenever it needs more input than it has, makes up a line (or,
  // on a pipe, rarely ends standard input) and runs it again from where it was, as the program
  // waits and goes on. A step that asks for storage the machine may not have gives both outcomes.
  // On a pipe the line is written at once, ahead of the key; on the terminal it is typed once the
  // key has been, and only lines whose outcome is certain are typed.
  template <typename Step>
  std::vector<Outcome> predict(Step&& step) {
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
        if (!onTerminal && random.chance(2)) {
          model.input.close();
          session.closeInput();
          continue;
        }
        const std::string line = capacityRead ? random.line() : random.capacityLine();
        if (!onTerminal) {
          model.input.append(line);
          session.sendInput(line);
          continue;
        }
        TypedLine typed = typedWithSlips(random, line);
        if (asksForUncertainStorage(step, typed.input())) {
          continue;  // another line instead
        }
        model.input.appendTypedLine(typed.input());
        linesToType.push_back(std::move(typed));
      }
    }
  }

  // Whether the step, given this much more input, asks for storage the machine may not have. On
  // the terminal that must not be: were it refused, the program would read a further line, which
  // typed ahead would otherwise be taken as keys.
  template <typename Step>
  bool asksForUncertainStorage(Step& step, const std::string& more) const {
    MenuModel trial = model;
    trial.input.appendTypedLine(more);
    trial.input.close();  // so that the step reads no further than this
    trial.uncertainStorageGranted = false;
    trial.metUncertainStorage = false;
    step(trial);
    return trial.metUncertainStorage;
  }

  // Waits for the program to show what one of the outcomes shows, and follows that one.
  testing::AssertionResult follow(const std::vector<Outcome>& outcomes) {
    if (auto typed = typeLines(); !typed) {
      return typed;
    }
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
  }

  testing::AssertionResult press(const KeyChoice& key) {
    if (!model.atFinalKey()) {
      echoed += echoOf(key);
    }
    const auto outcomes = predict([&](MenuModel& m) { return m.press(key.code); });
    sendKeys(key.bytes);
    return follow(outcomes);
  }

  void sendKeys(const std::string& bytes) {
    if (!bytes.empty()) {
      session.sendKeys(bytes);
      lastSent = bytes.back();
    }
  }

  // Ctrl-J straight after Enter is the second half of a line end as some terminals send one:
  // another key stands in for it.
  [[nodiscard]] KeyChoice besideTheLastKey(const KeyChoice& key) const {
    return key.bytes == "\n" && lastSent == '\r' ? KeyChoice{"j", 'j'} : key;
  }

  // The lines the last step needs, typed key by key in as few writes as may be; now and then the
  // program is stopped while a line is half-typed, and shows it again when continued.
  testing::AssertionResult typeLines() {
    std::vector<TypedLine> lines;
    lines.swap(linesToType);
    for (const TypedLine& line : lines) {
      std::string unsent;
      for (const TypedLine::Keystroke& keystroke : line.typed()) {
        unsent += keystroke.bytes;
        echoed += keystroke.echo;
        if (keystroke.typesCharacter && random.chance(4)) {
          sendKeys(unsent);
          unsent.clear();
          if (auto stopped = stopAndContinueInALine(keystroke.textAfter); !stopped) {
            return stopped << "\nin the line \"" << visible(line.input()) << "\"";
          }
        }
      }
      sendKeys(unsent);
    }
    return testing::AssertionSuccess();
  }

  // A stop typed or sent, and the shell's fg; or a stop the program cannot see. Only once the
  // program has taken every key typed so far (their echo has come), as Ctrl-Z throws away what
  // the terminal still holds.
  testing::AssertionResult stopAndContinueInALine(const std::string& typedSoFar) {
    if (auto shown = session.waitForTerminalOutput(echoed); !shown) {
      return shown << "\nbefore a stop in a line";
    }
    const int kind = random.between(0, 2);
    if (kind == 2) {
      session.sendSignal(SIGSTOP);
      if (!session.waitForStop()) {
        return testing::AssertionFailure() << "SIGSTOP did not stop it";
      }
      session.sendSignal(SIGCONT);
      return testing::AssertionSuccess();  // no handler runs: nothing is shown again
    }
    if (kind == 0) {
      sendKeys("\x1A");
    } else {
      session.sendSignal(SIGTSTP);
    }
    if (!session.waitForStop()) {
      return testing::AssertionFailure()
             << (kind == 0 ? "Ctrl-Z" : "SIGTSTP") << " in a line did not stop it";
    }
    if (!session.waitForSettings(true)) {
      return testing::AssertionFailure() << "stopped in key mode";
    }
    session.sendSignal(SIGCONT);
    if (auto keyMode = session.waitForKeyMode(); !keyMode) {
      return keyMode << "\ncontinued without key mode";
    }
    echoed += "\r" + typedSoFar;
    if (auto shown = session.waitForTerminalOutput(echoed); !shown) {
      return shown << "\nthe line shown again after a stop";
    }
    return testing::AssertionSuccess();
  }

  void stopAndContinueAtAKey() {
    ASSERT_TRUE(session.waitForTerminalOutput(echoed)) << "before a stop at a key";
    if (random.chance(50)) {
      ASSERT_TRUE(session.suspendAndContinueAtAKey());
    } else {
      session.sendSignal(SIGSTOP);
      ASSERT_TRUE(session.waitForStop());
      session.sendSignal(SIGCONT);
    }
  }

  // A signal that ends the program while it waits for a key: the terminal gets its own settings
  // back, and nothing more is shown.
  void dieOfASignal() {
    ASSERT_TRUE(session.waitForTerminalOutput(echoed)) << "before a signal";
    const FatalSignal& fatal = random.pick(fatalSignals);
    ASSERT_TRUE(session.diesOf(fatal.signal, fatal.typed)) << "signal " << fatal.signal;
    EXPECT_TRUE(session.waitForOutput(expected));
    EXPECT_TRUE(session.waitForTerminalOutput(echoed));
  }

  Generator random;
  bool onTerminal;
  PtySession session;
  MenuModel model;
  bool capacityRead = false;
  std::string expected;
  std::string echoed;
  std::vector<TypedLine> linesToType;
  char lastSent = 0;
};

void playRandomSession(std::uint64_t seed, Input input) {
  // Every session's failure names the seed that replays it: the run's seed for the whole test.
  SCOPED_TRACE("seed " + std::to_string(seed) + " (PAIRTABLE_SEED=" + std::to_string(seed / sessionsPerSeed) +
               " runs it)");
  // A session's own failure, such as a write to a program that has gone, names its seed too.
  try {
    RandomSession session(seed, input);
    session.play();
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
}

void PrintTo(const Block& block, std::ostream* out) {
  *out << (block.input == Input::pipe ? "a pipe" : "the terminal") << " as standard input, "
       << (block.fixed ? "fixed-seed block " : "block ") << block.index;
}

class RandomSessions : public testing::TestWithParam<Block> {};

// Every session of the block runs, whether or not one before it failed.
TEST_P(RandomSessions, MatchTheModelKeyByKey) {
  const Block& block = GetParam();
  const int sessions = block.input == Input::pipe ? sessionsPerBlock : sessionsPerTerminalBlock;
  for (int i = 0; i < sessions; ++i) {
    playRandomSession(firstSeed(block) + static_cast<std::uint64_t>(i), block.input);
  }
}

std::vector<Block> everyBlock() {
  std::vector<Block> all;
  all.reserve(pipeBlocks + terminalBlocks);
  for (int i = 0; i < pipeBlocks; ++i) {
    all.push_back({Input::pipe, i});
  }
  for (int i = 0; i < terminalBlocks; ++i) {
    all.push_back({Input::terminal, i});
  }
  all.push_back({Input::pipe, 0, true});
  all.push_back({Input::terminal, 0, true});
  return all;
}

// The pipe blocks keep their old names, so that a run's history goes on.
INSTANTIATE_TEST_SUITE_P(Blocks, RandomSessions, testing::ValuesIn(everyBlock()),
                         [](const testing::TestParamInfo<Block>& block) {
                           return std::string(block.param.fixed ? "fixedSeed_" : "") +
                                  (block.param.input == Input::pipe ? "block" : "typedBlock") +
                                  std::to_string(block.param.index);
                         });

}  // namespace
