// Desktop services for the page: the debug flag, the developer tools, the
// folder and file dialogs, and opening links and documents.
#include <cstdio>
#include <string>

#include "app/shell_state.h"
#include "bridge/devtools_page.h"
#include "bridge/host_texts.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "platform/platform.h"

namespace vorlix {

const char16_t DevToolsPagePath[] = VORLIX_DEVTOOLS_PAGE_PATH_LITERAL;

namespace {

// The dialogs' path buffers hold 260 UTF-16 units, terminator included.
constexpr std::size_t kPathUnits = 260;

// The description in the interface's language; the pattern as it is.
struct FilterPair {
  HostText description;
  const char16_t* pattern;
};

// One row of a file-type table; the last row (no key) serves every other
// key, the empty one and a missing argument alike.
struct FileType {
  const char* key;
  FilterPair filters[2];  // the second may be absent
  const char16_t* defaultExtension;
};

const FileType kOpenTypes[] = {
    {"txt", {{HostText::kTextFiles, u"*.txt"}}, nullptr},
    {"doc", {{HostText::kWordDoc, u"*.doc"}, {HostText::kWordDocx, u"*.docx"}}, nullptr},
    {"xls", {{HostText::kExcelXls, u"*.xls"}, {HostText::kExcelXlsx, u"*.xlsx"}}, nullptr},
    {"csv", {{HostText::kCsvFiles, u"*.csv"}}, nullptr},
    {"vxexam", {{HostText::kExamFiles, u"*.vxexam"}}, nullptr},
    {nullptr, {{HostText::kAllFiles, u"*.*"}}, nullptr},
};

const FileType kSaveTypes[] = {
    {"txt", {{HostText::kTextFiles, u"*.txt"}}, u"txt"},
    {"docx", {{HostText::kWordDocx, u"*.docx"}}, u"docx"},
    {"xlsx", {{HostText::kExcelXlsx, u"*.xlsx"}}, u"xlsx"},
    {"csv", {{HostText::kCsvFiles, u"*.csv"}}, u"csv"},
    {"vxexam", {{HostText::kExamFiles, u"*.vxexam"}}, u"vxexam"},
    {nullptr, {{HostText::kAllFiles, u"*.*"}}, u"txt"},
};

// Keys are compared byte for byte, case included.
template <std::size_t N>
const FileType& FileTypeFor(const FileType (&table)[N], const std::string& key) {
  for (const FileType& row : table) {
    if (!row.key || key == row.key) return row;
  }
  return table[N - 1];
}

// Asked at every call: the web view's window may change.
void* DialogOwner() { return MainWebView ? Wke().wkeGetWindowHandle(MainWebView) : nullptr; }

jsValue ChooseFile(jsExecState es, bool save) {
  const int count = Wke().jsArgCount(es);
  const std::string key = count > 0 ? ScriptArgKey(es, 0) : std::string();
  std::u16string folder = count > 1 ? ScriptArgWide(es, 1) : std::u16string();
  // A folder that does not fit the dialog's buffer is not offered at all
  // rather than cut short into another folder.
  if (folder.size() >= kPathUnits) folder.clear();

  const FileType& type = FileTypeFor(save ? kSaveTypes : kOpenTypes, key);
  const Language language = InterfaceLanguage();
  platform::FileDialogRequest request;
  request.save = save;
  request.owner = DialogOwner();
  request.title = HostTextIn(language, save ? HostText::kSaveFile : HostText::kChooseFile);
  for (const FilterPair& filter : type.filters) {
    if (filter.pattern) request.filters.emplace_back(HostTextIn(language, filter.description), filter.pattern);
  }
  request.initialFolder = std::move(folder);
  if (save) request.defaultExtension = type.defaultExtension;
  // A name offered in the save dialog, so that Enter alone saves: one that
  // would not fit the dialog's buffer, or that names a folder too, is not
  // offered at all.
  if (save && count > 2) {
    std::u16string name = ScriptArgWide(es, 2);
    if (name.size() < kPathUnits && name.find_first_of(u"/\\") == std::u16string::npos) {
      request.suggestedName = std::move(name);
    }
  }

  std::u16string path;
  if (!platform::Ui().chooseFile(request, path)) return Wke().jsNull();
  return ScriptString(es, path);
}

}  // namespace

jsValue jsIsDebug(jsExecState) { return Wke().jsBoolean(false); }

void WKE_CALL OnShowDevTool(wkeWebView, void*) noexcept { std::printf("OnShowDevTool\n"); }

jsValue jsDevTools(jsExecState) {
  std::printf("jsDevTools\n");
  Wke().wkeShowDevtools(MainWebView, DevToolsPagePath, OnShowDevTool, nullptr);
  return Wke().jsNull();
}

jsValue jsSelectDir(jsExecState es) {
  std::u16string path;
  if (!platform::Ui().chooseFolder(DialogOwner(), HostTextNow(HostText::kChooseFolder), path)) return Wke().jsNull();
  return ScriptString(es, path);
}

jsValue jsSelectFile(jsExecState es) { return ChooseFile(es, false); }

jsValue jsGetSaveFile(jsExecState es) { return ChooseFile(es, true); }

jsValue jsOpenUrl(jsExecState es) {
  if (Wke().jsArgCount(es) < 1) return Wke().jsNull();
  // false when the shell could not open it, so that the page can say so.
  return Wke().jsBoolean(platform::Ui().openWithShell(ScriptArgWide(es, 0)));
}

}  // namespace vorlix
