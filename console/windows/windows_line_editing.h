// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "console/input/key_codes.h"
#include "console/input/line_editor.h"
#include "console/windows/windows_key_decoder.h"

// The Windows console's own editing habits, on the program's line editor: Backspace erases a
// character (the editor's), Esc clears the line, Ctrl-Backspace and Ctrl-W erase a word, Up and
// Down recall this run's lines (the editor's), and Ctrl-Z then Enter at the start of a line ends
// that read, as Ctrl-D does on a POSIX terminal. Pure, so that it is tested anywhere.
namespace windowsEditing {

// The editor's keys on Windows: Esc is mapped onto kill, Ctrl-Z onto end of file.
inline constexpr int kill = 0x15;
inline constexpr int wordErase = 0x17;
inline constexpr int ctrlZ = 0x1A;
inline constexpr EditingKeys editingKeys{0x7F, kill, wordErase, ctrlZ};

// A key record that means something in a line and that the key decoder, which reads keys for
// commands, does not tell apart: Ctrl-Backspace, the word erase.
std::optional<KeyPress> lineKey(const KeyEvent& event);

}  // namespace windowsEditing

// One line typed on the Windows console, key by key. Its editor is set to windowsEditing's keys.
class WindowsLineEditing {
 public:
  explicit WindowsLineEditing(LineEditor& lineEditor) noexcept : editor(lineEditor) {
    editor.useKeys(windowsEditing::editingKeys);
  }

  // Takes one key, and says what to show for it with show(bytes), in UTF-8, in order.
  template <typename Show>
  LineEditor::Outcome take(int key, Show show) {
    if (endMarked) {
      endMarked = false;
      if (key == key::enter) {
        show(std::string_view("\n"));
        return finished(editor.take(windowsEditing::ctrlZ));
      }
      show(markErased);  // anything else takes the mark back, then is a key as any other
      if (key == key::backspace || key == key::escape || key == windowsEditing::kill) {
        return LineEditor::Outcome::editing;
      }
    }
    if (key == windowsEditing::ctrlZ) {
      // Only at the start of a line, as the console has it; elsewhere nothing.
      if (lineDone || editor.line().empty()) {
        endMarked = true;
        show(mark);
      }
      return LineEditor::Outcome::editing;
    }
    const LineEditor::Outcome outcome =
        finished(editor.take(key == key::escape ? windowsEditing::kill : key));
    show(editor.echo());
    return outcome;
  }

  [[nodiscard]] std::string_view line() const { return editor.line(); }

 private:
  static constexpr std::string_view mark = "^Z";
  static constexpr std::string_view markErased = "\b\b  \b\b";

  // The editor keeps a finished line until the next key: the next line has not begun.
  LineEditor::Outcome finished(LineEditor::Outcome outcome) {
    lineDone = outcome != LineEditor::Outcome::editing;
    return outcome;
  }

  LineEditor& editor;
  bool endMarked = false;
  bool lineDone = false;
};
