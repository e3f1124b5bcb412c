// The GTK message box and choosers, driven from the dialogs' own loops: an
// idle handler inspects the dialog that is showing and answers it. Without
// a display only the parts that need none run.
#include "platform/ui_gtk.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

#include "platform/platform.h"
#include "platform/utf.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

// Under the sanitizers: fontconfig's caches and the display connection are
// kept until the process ends, by those libraries' design. Full stacks at
// every allocation let the suppressions name the display's opening rather
// than every GLib allocation.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:gdk_display_manager_open_display\n";
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace platform {
namespace {

using vorlix::test::OutputCapture;
using vorlix::test::TempDir;

// Runs first, before any test has opened the display in this process.
TEST(GtkUiWithoutDisplay, BoxIsItsLineAndChoosersAreCancelled) {
  if (gdk_display_get_default()) GTEST_SKIP() << "the display is already open in this process";
  InstallGtkUi();
  OutputCapture capture;
  ShowMessageBox(u"没有窗口", u"警告");
  std::u16string path = u"unchanged";
  FileDialogRequest request;
  EXPECT_FALSE(Ui().chooseFile(request, path));
  EXPECT_FALSE(Ui().chooseFolder(nullptr, u"t", path));
  EXPECT_EQ(path, u"unchanged");
  EXPECT_EQ(capture.err(), "[警告] 没有窗口\n");
}

struct PatternCase {
  const char* label;
  friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.label; }
  const char* windows;
  std::vector<std::string> gtk;
};

class FilterPatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(FilterPatterns, MatchAsOnWindows) { EXPECT_EQ(GtkFilterPatterns(GetParam().windows), GetParam().gtk); }

INSTANTIATE_TEST_SUITE_P(
    Table, FilterPatterns,
    testing::Values(PatternCase{"LettersInEitherCase", "*.txt", {"*.[tT][xX][tT]"}},
                    PatternCase{"AllFilesAlsoWithoutDot", "*.*", {"*"}},
                    PatternCase{"SeveralPatterns", "*.doc;*.docx", {"*.[dD][oO][cC]", "*.[dD][oO][cC][xX]"}},
                    PatternCase{"DigitsAndSignsAsTheyAre", "a1_?.7z", {"[aA]1_?.7[zZ]"}},
                    PatternCase{"EmptyPartsDropped", ";*.csv;", {"*.[cC][sS][vV]"}},
                    PatternCase{"NonAsciiUnchanged", "\xE7\xBB\x83*.txt", {"\xE7\xBB\x83*.[tT][xX][tT]"}},
                    PatternCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<PatternCase>& param) { return param.param.label; });

TEST(FilterPatterns, GtkMatchesTheTranslatedPatterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  g_object_ref_sink(filter);
  for (const std::string& pattern : GtkFilterPatterns("*.txt")) gtk_file_filter_add_pattern(filter, pattern.c_str());
  auto matches = [filter](const char* name) {
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info) != FALSE;
  };
  EXPECT_TRUE(matches("a.txt"));
  EXPECT_TRUE(matches("A.TXT"));
  EXPECT_TRUE(matches("b.Txt"));
  EXPECT_FALSE(matches("a.txt.bak"));
  EXPECT_FALSE(matches("atxt"));
  g_object_unref(filter);
}

struct ExtensionCase {
  const char* label;
  friend void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.label; }
  const char* path;
  const char* extension;
  const char* result;
};

class DefaultExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(DefaultExtension, OnlyForANameWithout) {
  EXPECT_EQ(WithDefaultExtension(GetParam().path, GetParam().extension), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultExtension,
    testing::Values(ExtensionCase{"Appended", "/home/a/report", "csv", "/home/a/report.csv"},
                    ExtensionCase{"OwnExtensionKept", "/home/a/report.txt", "csv", "/home/a/report.txt"},
                    ExtensionCase{"DotInFolderDoesNotCount", "/home/a.b/report", "txt", "/home/a.b/report.txt"},
                    ExtensionCase{"LeadingDotIsAnExtensionAsOnWindows", "/home/a/.notes", "txt", "/home/a/.notes"},
                    ExtensionCase{"TrailingDotCounts", "/home/a/report.", "txt", "/home/a/report."},
                    ExtensionCase{"NoExtensionToAdd", "/home/a/report", "", "/home/a/report"},
                    ExtensionCase{"FolderLeftAlone", "/home/a/", "txt", "/home/a/"},
                    ExtensionCase{"BareName", "report", "docx", "report.docx"}),
    [](const testing::TestParamInfo<ExtensionCase>& param) { return param.param.label; });

struct ShellCase {
  const char* label;
  friend void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.label; }
  std::u16string target;
  std::string uri;  // a leading "@" stands for the current folder's file URI
};

class ShellTargets : public testing::TestWithParam<ShellCase> {};

TEST_P(ShellTargets, SchemesAreLinksAndTheRestLocalPaths) {
  std::string expected = GetParam().uri;
  if (!expected.empty() && expected[0] == '@') {
    GFile* here = g_file_new_for_path(std::filesystem::current_path().c_str());
    gchar* uri = g_file_get_uri(here);
    expected = uri + expected.substr(1);
    g_free(uri);
    g_object_unref(here);
  }
  EXPECT_EQ(ShellUri(GetParam().target), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShellTargets,
    testing::Values(ShellCase{"Web", u"https://example.org/a?b=1", "https://example.org/a?b=1"},
                    ShellCase{"Mail", u"mailto:someone@example.org", "mailto:someone@example.org"},
                    ShellCase{"Phone", u"tel:+86-10-1234", "tel:+86-10-1234"},
                    ShellCase{"FileUri", u"file:///tmp/a.txt", "file:///tmp/a.txt"},
                    ShellCase{"AbsolutePath", u"/tmp/\u7EC3\u4E60 1.txt",
                              "file:///tmp/%E7%BB%83%E4%B9%A0%201.txt"},
                    ShellCase{"ColonInAPath", u"/tmp/a:b.txt", "file:///tmp/a:b.txt"},
                    ShellCase{"RelativePath", u"help.html", "@/help.html"},
                    ShellCase{"LoneSurrogateOpensNothing", u"/tmp/a\xD800.txt", ""},
                    ShellCase{"Empty", u"", ""}),
    [](const testing::TestParamInfo<ShellCase>& param) { return param.param.label; });

// A dialog of the given type, answered from its own loop: `answer` is
// called at every idle moment while the dialog is on screen, until it says
// it has answered (some answers must wait for the chooser to settle).
class DialogDriver {
 public:
  using Answer = std::function<bool(GtkWidget* dialog)>;

  DialogDriver(GType type, Answer answer) : type_(type), answer_(std::move(answer)) {
    g_idle_add(&DialogDriver::OnIdle, this);
  }
  bool answered() const { return answered_; }

 private:
  static gboolean OnIdle(gpointer data) {
    auto* self = static_cast<DialogDriver*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* it = windows; it; it = it->next) {
      // Answered once on screen, as a user would: some answers are checked
      // against the window's state.
      if (G_TYPE_CHECK_INSTANCE_TYPE(it->data, self->type_) && gtk_widget_get_mapped(GTK_WIDGET(it->data))) {
        dialog = GTK_WIDGET(it->data);
      }
    }
    g_list_free(windows);
    if (!dialog || !self->answer_(dialog)) return G_SOURCE_CONTINUE;
    self->answered_ = true;
    return G_SOURCE_REMOVE;
  }

  GType type_;
  Answer answer_;
  bool answered_ = false;
};

class GtkDialogs : public testing::Test {
 protected:
  // Clicks the dialog's accept button once the chooser has enabled it, as
  // a user can only then; false while it is still disabled.
  static bool ClickAccept(GtkWidget* dialog) {
    GtkWidget* button = gtk_window_get_default_widget(GTK_WINDOW(dialog));
    if (!button || !gtk_widget_is_sensitive(button)) return false;
    gtk_button_clicked(GTK_BUTTON(button));
    return true;
  }

  void SetUp() override {
    // The choosers keep their settings; no session bus to keep them on here.
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    InstallGtkUi();
    owner_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    child_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(owner_), child_);
  }
  void TearDown() override {
    if (owner_) gtk_widget_destroy(owner_);
    while (gtk_events_pending()) gtk_main_iteration();
  }

  static std::vector<std::string> FilterNames(GtkFileChooser* chooser) {
    std::vector<std::string> names;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* it = filters; it; it = it->next) names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(it->data)));
    g_slist_free(filters);
    return names;
  }

  static std::string CurrentFolder(GtkFileChooser* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string result = folder ? folder : "";
    g_free(folder);
    return result;
  }

  // A chooser's request with one filter, opening in the test's folder.
  FileDialogRequest Request(const char16_t* filterName, const char16_t* pattern) const {
    FileDialogRequest request;
    request.filters = {{filterName, pattern}};
    request.initialFolder = Utf8ToUtf16(dir_.path().string());
    return request;
  }

  // The save chooser's request for a CSV file, as the history's export asks.
  FileDialogRequest SaveCsvRequest() const {
    FileDialogRequest request = Request(u"CSV文件(*.csv)", u"*.csv");
    request.save = true;
    request.title = u"保存文件";
    request.defaultExtension = u"csv";
    return request;
  }

  // The chooser's folder when offered `initialFolder`; it is then closed.
  std::string FolderShownFor(const std::u16string& initialFolder) {
    FileDialogRequest request = Request(u"所有文件(*.*)", u"*.*");
    request.initialFolder = initialFolder;
    std::string folder = "unset";
    DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      folder = CurrentFolder(GTK_FILE_CHOOSER(dialog));
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
      return true;
    });
    std::u16string path;
    EXPECT_FALSE(Ui().chooseFile(request, path));
    EXPECT_TRUE(driver.answered());
    return folder;
  }

  TempDir dir_;
  GtkWidget* owner_ = nullptr;
  GtkWidget* child_ = nullptr;
};

TEST_F(GtkDialogs, MessageBoxIsModalWithCaptionTextAndNoIcon) {
  std::string title, text;
  GtkMessageType type = GTK_MESSAGE_ERROR;
  bool modal = false;
  GtkWindow* parent = reinterpret_cast<GtkWindow*>(owner_);
  DialogDriver driver(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWidget* dialog) {
    title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* shown = nullptr;
    g_object_get(dialog, "text", &shown, "message-type", &type, nullptr);
    text = shown ? shown : "";
    g_free(shown);
    modal = gtk_window_get_modal(GTK_WINDOW(dialog));
    parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return true;
  });
  OutputCapture capture;
  ShowMessageBox(u"数据库打不开", u"错误");
  EXPECT_TRUE(driver.answered());
  EXPECT_EQ(capture.err(), "[错误] 数据库打不开\n");
  EXPECT_EQ(title, "错误");
  EXPECT_EQ(text, "数据库打不开");
  EXPECT_EQ(type, GTK_MESSAGE_OTHER);
  EXPECT_TRUE(modal);
  EXPECT_EQ(parent, nullptr);
}

TEST_F(GtkDialogs, OpenChooserOffersTheFiltersFirstSelectedInTheFolder) {
  FileDialogRequest request = Request(u"word文件(*.doc)", u"*.doc");
  request.owner = child_;
  request.title = u"请选择文件";
  request.filters.push_back({u"word文件(*.docx)", u"*.docx"});
  std::string title, current, folder;
  std::vector<std::string> names;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkWindow* parent = nullptr;
  DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    title = gtk_window_get_title(GTK_WINDOW(dialog));
    action = gtk_file_chooser_get_action(chooser);
    names = FilterNames(chooser);
    GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
    current = selected ? gtk_file_filter_get_name(selected) : "";
    folder = CurrentFolder(chooser);
    parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return true;
  });
  std::u16string path = u"unchanged";
  EXPECT_FALSE(Ui().chooseFile(request, path));
  EXPECT_TRUE(driver.answered());
  EXPECT_EQ(path, u"unchanged");
  EXPECT_EQ(title, "请选择文件");
  EXPECT_EQ(action, GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_EQ(names, (std::vector<std::string>{"word文件(*.doc)", "word文件(*.docx)"}));
  EXPECT_EQ(current, "word文件(*.doc)");
  EXPECT_EQ(folder, dir_.path().string());
  EXPECT_EQ(parent, GTK_WINDOW(owner_));
}

TEST_F(GtkDialogs, SaveChooserAddsTheDefaultExtensionAndNeverAsksToOverwrite) {
  vorlix::test::WriteFileBytes(dir_.file("report.csv"), "earlier");
  const FileDialogRequest request = SaveCsvRequest();
  bool confirms = true;
  bool named = false;
  GtkWindow* parent = reinterpret_cast<GtkWindow*>(owner_);
  DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (!named) {
      confirms = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
      parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      gtk_file_chooser_set_current_name(chooser, "report");
      named = true;
    }
    return ClickAccept(dialog);
  });
  std::u16string path;
  EXPECT_TRUE(Ui().chooseFile(request, path));
  EXPECT_TRUE(driver.answered());
  EXPECT_EQ(Utf16ToUtf8(path), dir_.file("report.csv"));
  EXPECT_FALSE(confirms);
  EXPECT_EQ(parent, nullptr) << "no owner given";
}

// A class exam's file, as the host's dialog table asks for it: the chooser
// shows exam files only (the extension in either case), and a name typed
// without one is saved as an exam file.
TEST_F(GtkDialogs, ExamChooserShowsExamFilesAndSavesUnderTheirExtension) {
  FileDialogRequest request = Request(u"考试文件(*.vxexam)", u"*.vxexam");
  request.save = true;
  request.defaultExtension = u"vxexam";
  std::vector<std::string> names;
  std::map<std::string, bool> shown;
  DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    names = FilterNames(chooser);
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    for (const char* name : {"exam.vxexam", "EXAM.VXEXAM", "exam.vxexam.txt", "exam.txt", "2027-1.vxresult"}) {
      GtkFileFilterInfo info{};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = name;
      shown[name] = filter && gtk_file_filter_filter(filter, &info);
    }
    gtk_file_chooser_set_current_name(chooser, "exam-2027");
    return ClickAccept(dialog);
  });
  std::u16string path;
  EXPECT_TRUE(Ui().chooseFile(request, path));
  EXPECT_TRUE(driver.answered());
  EXPECT_EQ(names, (std::vector<std::string>{"考试文件(*.vxexam)"}));
  EXPECT_EQ(shown, (std::map<std::string, bool>{{"exam.vxexam", true}, {"EXAM.VXEXAM", true},
                                                {"exam.vxexam.txt", false}, {"exam.txt", false},
                                                {"2027-1.vxresult", false}}));
  EXPECT_EQ(Utf16ToUtf8(path), dir_.file("exam-2027.vxexam"));
}

// A target no handler takes, or one with no exact UTF-8 form: the shell
// says it could not open it, so that the page can say so too.
TEST_F(GtkDialogs, ShellSaysWhenItCouldNotOpen) {
  EXPECT_FALSE(Ui().openWithShell(u"vorlix-no-such-scheme:help"));
  EXPECT_FALSE(Ui().openWithShell(u"/tmp/a\xD800.html"));
  EXPECT_FALSE(Ui().openWithShell(u""));
}

// The name offered: Enter alone (the default response) saves it.
TEST_F(GtkDialogs, SaveChooserOffersTheSuggestedName) {
  FileDialogRequest request = SaveCsvRequest();
  request.suggestedName = u"练习记录-20261225-0405.csv";
  std::string offered;
  DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
    offered = name ? name : "";
    g_free(name);
    return ClickAccept(dialog);  // the default button: what Enter presses
  });
  std::u16string path;
  EXPECT_TRUE(Ui().chooseFile(request, path));
  EXPECT_TRUE(driver.answered());
  EXPECT_EQ(offered, "练习记录-20261225-0405.csv");
  EXPECT_EQ(Utf16ToUtf8(path), dir_.file("练习记录-20261225-0405.csv"));
}

TEST_F(GtkDialogs, MissingInitialFolderLetsTheSystemChoose) {
  EXPECT_NE(FolderShownFor(Utf8ToUtf16((dir_.path() / "nosuch").string())), (dir_.path() / "nosuch").string());
}

// A lone surrogate has no exact UTF-8 form; its nearest form names another
// folder, which the chooser must not open at.
TEST_F(GtkDialogs, InitialFolderWithoutAnExactNameLetsTheSystemChoose) {
  const std::string other = (dir_.path() / "\xEF\xBF\xBD").string();  // U+FFFD
  std::filesystem::create_directory(other);
  EXPECT_NE(FolderShownFor(Utf8ToUtf16(dir_.path().string() + "/") + u"\xD800"), other);
}

// Without a folder to open at, the working folder, where the save chooser
// opens then, not the recent files.
TEST_F(GtkDialogs, NoUsableInitialFolderOpensInTheWorkingFolder) {
  const std::string working = std::filesystem::current_path().string();
  EXPECT_EQ(FolderShownFor(u""), working);
  EXPECT_EQ(FolderShownFor(Utf8ToUtf16((dir_.path() / "nosuch").string())), working);
  EXPECT_EQ(FolderShownFor(Utf8ToUtf16(dir_.path().string() + "/") + u"\xD800"), working);
}

TEST_F(GtkDialogs, FolderChooserSelectsFolders) {
  const std::string chosen = (dir_.path() / "练习").string();
  std::filesystem::create_directory(chosen);
  std::string title;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWindow* parent = nullptr;
  bool moved = false;
  DialogDriver driver(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (!moved) {
      title = gtk_window_get_title(GTK_WINDOW(dialog));
      action = gtk_file_chooser_get_action(chooser);
      parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      gtk_file_chooser_set_current_folder(chooser, chosen.c_str());
      moved = true;
    }
    // Taken once the chooser has moved there.
    gchar* current = gtk_file_chooser_get_filename(chooser);
    const bool there = current && chosen == current;
    g_free(current);
    return there && ClickAccept(dialog);
  });
  std::u16string path;
  EXPECT_TRUE(Ui().chooseFolder(child_, u"选择文件夹", path));
  EXPECT_EQ(Utf16ToUtf8(path), chosen);
  EXPECT_EQ(title, "选择文件夹");
  EXPECT_EQ(action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_EQ(parent, GTK_WINDOW(owner_));
}

}  // namespace
}  // namespace platform
