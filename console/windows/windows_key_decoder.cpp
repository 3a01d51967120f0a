// SPDX-License-Identifier: MIT
#include "console/windows/windows_key_decoder.h"

#include "console/input/key_codes.h"

namespace {

bool isModifier(std::uint16_t vk) {
  return vk == virtualKey::shift || vk == virtualKey::control || vk == virtualKey::menu ||
         vk == virtualKey::capsLock || vk == virtualKey::leftWindows || vk == virtualKey::rightWindows ||
         vk == virtualKey::numLock || vk == virtualKey::scrollLock ||
         (vk >= virtualKey::leftShift && vk <= virtualKey::rightMenu);
}

// The keys Alt+numeric keypad is typed with: the digits with Num Lock on, and the keypad's arrow
// and editing keys (not the keys of their own, which are enhanced) with it off.
bool isKeypadKey(std::uint16_t vk, bool enhanced) {
  if (vk >= virtualKey::numpad0 && vk <= virtualKey::numpad9) {
    return true;
  }
  const bool keypadAlternative = vk == virtualKey::clear || vk == virtualKey::insert ||
                                 (vk >= virtualKey::pageUp && vk <= virtualKey::down);
  return keypadAlternative && !enhanced;
}

bool isDeadKeyCandidate(std::uint16_t vk) {
  return (vk >= virtualKey::digit0 && vk <= virtualKey::digit9) ||
         (vk >= virtualKey::oem1 && vk <= virtualKey::oem3) ||
         (vk >= virtualKey::oem4 && vk <= virtualKey::oem8) || vk == virtualKey::oem102;
}

// The keys known by their virtual-key code alone, whatever character the record carries (under
// wine Escape comes with none).
std::optional<int> namedKey(std::uint16_t vk) {
  switch (vk) {
    case virtualKey::enter:
      return key::enter;
    case virtualKey::escape:
      return key::escape;
    case virtualKey::back:
      return key::backspace;
    case virtualKey::tab:
      return key::tab;
    case virtualKey::up:
      return key::up;
    case virtualKey::down:
      return key::down;
    case virtualKey::right:
      return key::right;
    case virtualKey::left:
      return key::left;
    case virtualKey::home:
      return key::home;
    case virtualKey::end:
      return key::end;
    case virtualKey::pageUp:
      return key::pageUp;
    case virtualKey::pageDown:
      return key::pageDown;
    case virtualKey::insert:
      return key::insert;
    case virtualKey::del:
      return key::del;
    default:
      break;
  }
  if (vk >= virtualKey::f1 && vk <= virtualKey::f12) {
    return key::function(vk - virtualKey::f1 + 1);
  }
  return std::nullopt;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Modifiers modifiersOf(const KeyEvent& event) {
  const bool altHeld = (event.controlKeys & (controlKey::leftAlt | controlKey::rightAlt)) != 0;
  const bool ctrlHeld = (event.controlKeys & (controlKey::leftCtrl | controlKey::rightCtrl)) != 0;
  return {altHeld && !ctrlHeld, ctrlHeld && !altHeld, (event.controlKeys & controlKey::enhanced) != 0};
}

std::optional<int> KeyEventDecoder::fromCharacter(char16_t character) {
  if (isHighSurrogate(character)) {
    highSurrogate = character;
    return std::nullopt;
  }
  const char16_t high = highSurrogate;
  highSurrogate = 0;
  if (isLowSurrogate(character)) {
    if (high == 0) {
      return key::invalidCharacter;  // half a character: it has nothing to show
    }
    return 0x10000 + ((high - 0xD800) << 10U) + (character - 0xDC00);
  }
  return character;
}

std::optional<KeyPress> KeyEventDecoder::take(const KeyEvent& event) {
  if (!event.keyDown) {
    // Alt with the numeric keypad gives its character when Alt is let go.
    if (event.virtualKey == virtualKey::menu && event.character != 0) {
      if (const auto code = fromCharacter(event.character)) {
        return KeyPress{*code, 1};
      }
    }
    return std::nullopt;
  }
  if (event.repeatCount == 0) {
    return std::nullopt;
  }
  const Modifiers held = modifiersOf(event);
  if (held.alt && isKeypadKey(event.virtualKey, held.enhanced)) {
    return std::nullopt;  // a digit of a character that comes with Alt's key-up
  }
  if (const auto code = namedKey(event.virtualKey)) {
    highSurrogate = 0;
    const bool byWord = (held.ctrl || held.alt) && (*code == key::left || *code == key::right);
    return KeyPress{byWord ? (*code == key::left ? key::wordLeft : key::wordRight) : *code,
                    event.repeatCount};
  }
  if (event.character == 0) {
    // Ctrl or Alt alone make no dead key: such a key is one of ours, with no character.
    if (isModifier(event.virtualKey) || (isDeadKeyCandidate(event.virtualKey) && !held.ctrl && !held.alt)) {
      return std::nullopt;  // a dead key's character comes with the key it composes with
    }
    highSurrogate = 0;
    return KeyPress{key::unknownKey, event.repeatCount};  // a key with no character of ours
  }
  const auto code = fromCharacter(event.character);
  if (!code) {
    return std::nullopt;
  }
  const bool character = *code != key::invalidCharacter;  // half a character takes no Alt
  return KeyPress{held.alt && character ? key::alt(*code) : *code, event.repeatCount};
}
