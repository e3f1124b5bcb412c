// The system's own folder and file choosers of the Windows platform layer,
// answered from a second thread as a user would: type a name and press OK,
// or cancel. They need a display (Xvfb under Wine) and skip without one.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/utf.h"
#include "tests/support/display_win32.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_channels_win32.h"

namespace vorlix {
namespace {

using test::HasDisplay;
using test::SystemUi;
using test::TempDir;

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (process == search->process && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Waits for this process's dialog, notes its title, types `fileName` into
// its name field when given, and presses OK or Cancel. Any dialog still
// showing after that (an error box of the system's, say) is cancelled, so a
// wrong answer fails the test instead of leaving it waiting.
class DialogAnswer {
 public:
  DialogAnswer(std::u16string fileName, bool ok)
      : thread_([this, name = std::move(fileName), ok] { Answer(name, ok); }) {}
  ~DialogAnswer() { Join(); }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

  // Called once the dialog call has returned.
  void Join() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool found() const { return found_; }
  const std::u16string& title() const { return title_; }

 private:
  static HWND Find() {
    Search search{GetCurrentProcessId(), nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  static void Click(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
  }

  void Answer(const std::u16string& fileName, bool ok) {
    // Safety nets, not measurements: bounded waits in 50 ms steps.
    HWND dialog = nullptr;
    for (int step = 0; step < 600 && !done_ && !(dialog = Find()); ++step) Sleep(50);
    if (!dialog) return;
    wchar_t title[256] = {};
    GetWindowTextW(dialog, title, 256);
    title_ = reinterpret_cast<const char16_t*>(title);
    if (!fileName.empty()) {
      // The name field: a combo box in the Explorer-style dialog, an edit
      // field in the older one.
      HWND field = GetDlgItem(dialog, cmb13);
      if (!field) field = GetDlgItem(dialog, edt1);
      SetWindowTextW(field, reinterpret_cast<const wchar_t*>(fileName.c_str()));
    }
    Click(dialog, ok ? IDOK : IDCANCEL);
    found_ = true;
    for (int step = 0; step < 1200 && !done_; ++step) {
      Sleep(50);
      if (step % 40 == 39) {
        if (HWND left = Find()) Click(left, IDCANCEL);
      }
    }
  }

  std::atomic<bool> done_{false};
  std::atomic<bool> found_{false};
  std::u16string title_;
  std::thread thread_;
};

class SystemDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }

  std::u16string Dir() const { return platform::Utf8ToUtf16(dir_.path().u8string()); }

  platform::FileDialogRequest Request(bool save) const {
    platform::FileDialogRequest request;
    request.save = save;
    request.title = save ? u"保存文件" : u"请选择文件";
    request.filters = {{u"文本文件(*.txt)", u"*.txt"}, {u"所有文件(*.*)", u"*.*"}};
    request.initialFolder = Dir();
    if (save) request.defaultExtension = u"txt";
    return request;
  }

  TempDir dir_;
};

TEST_F(SystemDialogTest, OpenDialogGivesTheChosenFile) {
  // Named through UTF-16: a narrow name would be read in the ANSI code page.
  std::ofstream(dir_.path() / std::filesystem::path(u"练习.txt")) << "x";
  const std::u16string chosen = Dir() + u"\\练习.txt";
  std::u16string path = u"untouched";
  DialogAnswer answer(chosen, true);
  EXPECT_TRUE(SystemUi().chooseFile(Request(false), path));
  answer.Join();
  EXPECT_TRUE(answer.found());
  EXPECT_EQ(answer.title(), u"请选择文件");
  EXPECT_EQ(path, chosen);
}

TEST_F(SystemDialogTest, SaveDialogAddsTheDefaultExtension) {
  std::u16string path;
  DialogAnswer answer(Dir() + u"\\history", true);
  EXPECT_TRUE(SystemUi().chooseFile(Request(true), path));
  answer.Join();
  EXPECT_EQ(answer.title(), u"保存文件");
  EXPECT_EQ(path, Dir() + u"\\history.txt");
}

// OK pressed with nothing typed: the name offered is saved.
TEST_F(SystemDialogTest, SaveDialogOffersTheSuggestedName) {
  platform::FileDialogRequest request = Request(true);
  request.suggestedName = u"练习记录-20261225-0405.csv";
  std::u16string path;
  DialogAnswer answer(u"", true);
  EXPECT_TRUE(SystemUi().chooseFile(request, path));
  answer.Join();
  EXPECT_EQ(path, Dir() + u"\\练习记录-20261225-0405.csv");
}

TEST_F(SystemDialogTest, CancelledDialogLeavesThePath) {
  std::u16string path = u"untouched";
  DialogAnswer answer(u"", false);
  EXPECT_FALSE(SystemUi().chooseFile(Request(false), path));
  answer.Join();
  EXPECT_TRUE(answer.found());  // shown, not refused by the system
  EXPECT_EQ(path, u"untouched");
}

TEST_F(SystemDialogTest, InitialFolderTooLongForItsBufferIsIgnored) {
  platform::FileDialogRequest request = Request(true);
  request.initialFolder = u"C:\\" + std::u16string(400, u'a');
  std::u16string path;
  DialogAnswer answer(Dir() + u"\\long.csv", true);
  EXPECT_TRUE(SystemUi().chooseFile(request, path));
  answer.Join();
  EXPECT_EQ(path, Dir() + u"\\long.csv");
}

TEST_F(SystemDialogTest, FolderDialogCancelledIsFalse) {
  std::u16string path = u"untouched";
  DialogAnswer answer(u"", false);
  EXPECT_FALSE(SystemUi().chooseFolder(nullptr, u"选择文件夹", path));
  answer.Join();
  EXPECT_TRUE(answer.found());
  EXPECT_EQ(path, u"untouched");
}

}  // namespace
}  // namespace vorlix
