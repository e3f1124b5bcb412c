// The host's texts in both languages: Chinese as written, English beside it.
#include "bridge/host_texts.h"

#include "db/user_database.h"

namespace vorlix {
namespace {

struct Row {
  HostText id;
  const char16_t* chinese;
  const char16_t* english;
};

const Row kTexts[] = {
    {HostText::kWindowTitle, u"沃利克斯数字键练习工具", u"Vorlix Numeric Keypad Trainer"},
    {HostText::kAlreadyRunning, u"您已经运行了一个程序，请勿重复运行!",
     u"The program is already running. Please do not start it twice!"},
    {HostText::kWarning, u"警告", u"Warning"},
    {HostText::kError, u"错误", u"Error"},
    {HostText::kEngineMissing, u"程序目录下缺少%1", u"%1 is missing from the program folder"},
    {HostText::kEngineUnloadable, u"无法加载%1", u"%1 cannot be loaded"},
    {HostText::kChooseFolder, u"选择文件夹", u"Choose a folder"},
    {HostText::kChooseFile, u"请选择文件", u"Choose a file"},
    {HostText::kSaveFile, u"保存文件", u"Save file"},
    {HostText::kTextFiles, u"文本文件(*.txt)", u"Text files (*.txt)"},
    {HostText::kWordDoc, u"word文件(*.doc)", u"Word documents (*.doc)"},
    {HostText::kWordDocx, u"word文件(*.docx)", u"Word documents (*.docx)"},
    {HostText::kExcelXls, u"excel文件(*.xls)", u"Excel workbooks (*.xls)"},
    {HostText::kExcelXlsx, u"excel文件(*.xlsx)", u"Excel workbooks (*.xlsx)"},
    {HostText::kCsvFiles, u"CSV文件(*.csv)", u"CSV files (*.csv)"},
    {HostText::kExamFiles, u"考试文件(*.vxexam)", u"Exam files (*.vxexam)"},
    {HostText::kAllFiles, u"所有文件(*.*)", u"All files (*.*)"},
};

}  // namespace

Language LanguageOf(const std::string& stored) { return stored == "en" ? Language::kEnglish : Language::kChinese; }

Language InterfaceLanguage() { return LanguageOf(StoredLanguage()); }

std::u16string HostTextIn(Language language, HostText id, const std::u16string& arg) {
  std::u16string text;
  for (const Row& row : kTexts) {
    if (row.id == id) text = language == Language::kEnglish ? row.english : row.chinese;
  }
  const std::u16string::size_type at = text.find(u"%1");
  if (at != std::u16string::npos) text.replace(at, 2, arg);
  return text;
}

std::u16string HostTextNow(HostText id, const std::u16string& arg) { return HostTextIn(InterfaceLanguage(), id, arg); }

}  // namespace vorlix
