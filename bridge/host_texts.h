// The host's own texts (the window title, its messages, the dialogs' titles
// and file types) in the interface's language, which the page keeps in the
// database. Chinese is the language as written; stored values, the CSV
// export and the diagnostic lines never change with it.
#pragma once

#include <string>

namespace vorlix {

enum class Language { kChinese, kEnglish };

enum class HostText {
  kWindowTitle,
  kAlreadyRunning,    // a second instance's message
  kWarning,           // message box captions
  kError,
  kEngineMissing,     // "%1": the engine library's file name
  kEngineUnloadable,  // the same
  kChooseFolder,      // the dialogs' titles
  kChooseFile,
  kSaveFile,
  kTextFiles,  // the file dialogs' types
  kWordDoc,
  kWordDocx,
  kExcelXls,
  kExcelXlsx,
  kCsvFiles,
  kExamFiles,  // a class exam's file (docs/exam-files.md)
  kAllFiles,
};

// "en" is English; anything else (none stored, a value of a later edition)
// the written Chinese.
Language LanguageOf(const std::string& stored);

// The language stored in the open database now (read at each call: the page
// may change it at any time).
Language InterfaceLanguage();

// The text in `language`, "%1" replaced by `arg`.
std::u16string HostTextIn(Language language, HostText id, const std::u16string& arg = std::u16string());

// The same in the stored language.
std::u16string HostTextNow(HostText id, const std::u16string& arg = std::u16string());

}  // namespace vorlix
