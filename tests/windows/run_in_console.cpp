// SPDX-License-Identifier: MIT
// Runs a program in this console, with standard input the console (or the file given) and
// standard output and error the console, and reports in the file given what the console went
// through: the input modes it was in while the program ran (sampled), its input and output modes
// after the program ended next to the modes before, the program's exit status, and the text on
// the screen.
//   run_in_console --report FILE [--vt] [--stdin FILE] [--reader-gone] [--resize-when FILE COLUMNS]
//                  PROGRAM [ARGUMENTS...]
// --vt switches virtual-terminal input on first, as another program might have left it. The
// output mode is set to processed output with wrapping, and no virtual-terminal processing.
// --reader-gone makes standard output a pipe whose reader has gone. --resize-when makes the
// console's buffer COLUMNS wide once FILE exists, and then removes FILE.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string flagNames(DWORD mode) {
  struct Flag {
    DWORD bit;
    const char* name;
  };
  static const Flag flags[] = {{ENABLE_PROCESSED_INPUT, "processed"},
                               {ENABLE_LINE_INPUT, "line"},
                               {ENABLE_ECHO_INPUT, "echo"},
                               {ENABLE_WINDOW_INPUT, "window"},
                               {ENABLE_VIRTUAL_TERMINAL_INPUT, "vt"}};
  std::string names;
  for (const Flag& flag : flags) {
    if ((mode & flag.bit) != 0) {
      names += names.empty() ? "" : "+";
      names += flag.name;
    }
  }
  return names.empty() ? "none" : names;
}

std::string hex(DWORD mode) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(mode));
  return text;
}

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}

// The screen's rows up to the cursor's (when the cursor is not at its start), each without its
// trailing blanks.
std::string screenText(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) {
    return "(no screen)\n";
  }
  std::string text;
  const SHORT rows = static_cast<SHORT>(info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0));
  for (SHORT row = 0; row < rows; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &read);
    line.resize(read);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += utf8(line) + "\n";
  }
  return text;
}

HANDLE openConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

// Keeps this process running through Ctrl-C, which is the program's to answer.
BOOL WINAPI outlive(DWORD /*event*/) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  bool vt = false;
  const wchar_t* stdinFile = nullptr;
  const wchar_t* reportFile = nullptr;
  bool readerGone = false;
  const wchar_t* resizeFile = nullptr;
  SHORT resizeColumns = 0;
  for (; first < argc && argv[first][0] == L'-'; ++first) {
    if (std::wcscmp(argv[first], L"--vt") == 0) {
      vt = true;
    } else if (std::wcscmp(argv[first], L"--reader-gone") == 0) {
      readerGone = true;
    } else if (std::wcscmp(argv[first], L"--resize-when") == 0 && first + 2 < argc) {
      resizeFile = argv[++first];
      resizeColumns = static_cast<SHORT>(std::wcstol(argv[++first], nullptr, 10));
    } else if (std::wcscmp(argv[first], L"--stdin") == 0 && first + 1 < argc) {
      stdinFile = argv[++first];
    } else if (std::wcscmp(argv[first], L"--report") == 0 && first + 1 < argc) {
      reportFile = argv[++first];
    }
  }
  if (first >= argc || reportFile == nullptr) {
    std::fprintf(stderr,
                 "usage: run_in_console --report FILE [--vt] [--stdin FILE] [--reader-gone] "
                 "[--resize-when FILE COLUMNS] PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  std::wstring commandLine;
  for (int i = first; i < argc; ++i) {
    commandLine += (i > first ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  }

  const HANDLE input = openConsole(L"CONIN$");
  const HANDLE screen = openConsole(L"CONOUT$");
  DWORD before = 0;
  GetConsoleMode(input, &before);
  if (vt) {
    before |= ENABLE_VIRTUAL_TERMINAL_INPUT;
    SetConsoleMode(input, before);
    GetConsoleMode(input, &before);
  }
  SetConsoleMode(screen, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  DWORD outputBefore = 0;
  GetConsoleMode(screen, &outputBefore);
  SetConsoleCtrlHandler(outlive, TRUE);
  // Room for a whole session's text: the screen is read at the end.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) != 0 && info.dwSize.Y < 500) {
    SetConsoleScreenBufferSize(screen, COORD{info.dwSize.X, 500});
  }

  HANDLE programInput = input;
  if (stdinFile != nullptr) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    programInput =
        CreateFileW(stdinFile, GENERIC_READ, FILE_SHARE_READ, &inherited, OPEN_EXISTING, 0, nullptr);
  }
  HANDLE programOutput = screen;
  if (readerGone) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reader = nullptr;
    CreatePipe(&reader, &programOutput, &inherited, 0);
    CloseHandle(reader);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = programInput;
  startup.hStdOutput = programOutput;
  startup.hStdError = screen;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    std::fprintf(stderr, "run_in_console: cannot start the program\n");
    return 1;
  }
  std::vector<DWORD> modes{before};
  while (WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
    if (resizeFile != nullptr && GetFileAttributesW(resizeFile) != INVALID_FILE_ATTRIBUTES) {
      CONSOLE_SCREEN_BUFFER_INFO now{};
      GetConsoleScreenBufferInfo(screen, &now);
      // The window first: a buffer is never narrower than its window.
      SMALL_RECT window = now.srWindow;
      window.Left = 0;
      window.Right = static_cast<SHORT>(resizeColumns - 1);
      SetConsoleWindowInfo(screen, TRUE, &window);
      SetConsoleScreenBufferSize(screen, COORD{resizeColumns, now.dwSize.Y});
      DeleteFileW(resizeFile);  // the sign that the console has its new size
      resizeFile = nullptr;
    }
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) != 0 && mode != modes.back()) {
      modes.push_back(mode);
    }
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  DWORD after = 0;
  GetConsoleMode(input, &after);
  DWORD outputAfter = 0;
  GetConsoleMode(screen, &outputAfter);
  if (modes.size() > 1 && modes.back() == after) {
    modes.pop_back();  // seen between the program's restoring it and its end: reported below
  }

  std::string report = "status " + std::to_string(status) + "\nmodes";
  for (const DWORD mode : modes) {
    report += " " + flagNames(mode);
  }
  report += after == before ? "\nmode restored\n" : "\nmode changed to " + flagNames(after) + "\n";
  report += outputAfter == outputBefore ? "output mode restored\n"
                                        : "output mode changed to " + hex(outputAfter) + "\n";
  report += "screen\n" + screenText(screen);
  std::FILE* out = _wfopen(reportFile, L"wb");
  if (out == nullptr) {
    return 1;
  }
  std::fwrite(report.data(), 1, report.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
