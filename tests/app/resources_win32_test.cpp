// The resources of the built vorlix.exe, read the way the system reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProgramResources : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    module = LoadLibraryExW(VORLIX_PROGRAM_W, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  static void TearDownTestSuite() {
    if (module) FreeLibrary(module);
  }
  void SetUp() override { ASSERT_NE(module, nullptr) << "cannot open " << VORLIX_PROGRAM; }

  static std::wstring String(UINT id) {
    wchar_t buffer[100] = {};
    LoadStringW(module, id, buffer, 100);
    return buffer;
  }

  static HMODULE module;
};

HMODULE ProgramResources::module = nullptr;

constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);  // 2052

TEST_F(ProgramResources, StringsInChinesePrc) {
  EXPECT_EQ(kChinesePrc, 2052);
  // Strings 96 to 111 share block 7.
  EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(103 / 16 + 1), kChinesePrc),
            nullptr);
  EXPECT_EQ(String(103), L"\u6C83\u5229\u514B\u65AF\u6570\u5B57\u952E\u7EC3\u4E60\u5DE5\u5177");
  EXPECT_EQ(String(109), L"VORLIX");
}

TEST_F(ProgramResources, TwoIconGroupsOfOne48PixelTrueColourImage) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
  struct Group {
    WORD reserved, type, count;
    GroupEntry entries[1];
  };
#pragma pack(pop)
  for (const WORD id : {WORD{107}, WORD{108}}) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_NE(found, nullptr) << id;
    const auto* group = static_cast<const Group*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count, 1) << id;
    EXPECT_EQ(group->entries[0].width, 48) << id;
    EXPECT_EQ(group->entries[0].height, 48) << id;
    EXPECT_EQ(group->entries[0].bitCount, 32) << id;
  }
}

TEST_F(ProgramResources, AltQuestionMarkAndSlashAreCommand104) {
  HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(109));
  ASSERT_NE(table, nullptr);
  ACCEL entries[8] = {};
  ASSERT_EQ(CopyAcceleratorTableW(table, entries, 8), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(entries[i].fVirt & ~FNOINVERT, FALT) << "character codes with Alt, not virtual keys";
    EXPECT_EQ(entries[i].cmd, 104);
  }
  EXPECT_EQ(entries[0].key, '?');
  EXPECT_EQ(entries[1].key, '/');
}

TEST_F(ProgramResources, ManifestAsksForAdministrator) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_NE(found, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                             SizeofResource(module, found));
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos) << manifest;
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_F(ProgramResources, NoMenu) {
  int count = 0;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(4) /* RT_MENU */, CountName, reinterpret_cast<LONG_PTR>(&count));
  EXPECT_EQ(count, 0);
}

// The file's properties as Explorer reads them: the fixed part and the
// texts of both languages, the version being the program's version record.
TEST(ProgramVersion, InChineseAndEnglishFromTheVersionRecord) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(VORLIX_PROGRAM_W, &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(VORLIX_PROGRAM_W, 0, size, data.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, VORLIX_VERSION_W);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u);
  const auto* translations = static_cast<const WORD*>(value);
  EXPECT_EQ(translations[0], 0x0804);  // Chinese (PRC), UTF-16
  EXPECT_EQ(translations[1], 1200);
  EXPECT_EQ(translations[2], 0x0409);  // English (US), UTF-16
  EXPECT_EQ(translations[3], 1200);

  const auto text = [&](const std::wstring& block, const std::wstring& name) {
    void* found = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(data.data(), (L"\\StringFileInfo\\" + block + L"\\" + name).c_str(), &found, &units) ||
        units == 0) {
      return std::wstring(L"<none>");
    }
    return std::wstring(static_cast<const wchar_t*>(found));
  };
  struct Case {
    const wchar_t* block;
    const wchar_t* productName;
    const wchar_t* description;
  };
  for (const Case& c : {Case{L"080404B0", L"\u6C83\u5229\u514B\u65AF\u6570\u5B57\u952E\u7EC3\u4E60\u5DE5\u5177",
                             L"\u6570\u5B57\u952E\u7EC3\u4E60"},
                        Case{L"040904B0", L"Vorlix Keypad Practice", L"Numeric keypad typing practice"}}) {
    SCOPED_TRACE(testing::Message() << "block " << std::string(c.block, c.block + 8));
    EXPECT_EQ(text(c.block, L"ProductName"), c.productName);
    EXPECT_EQ(text(c.block, L"FileDescription"), c.description);
    EXPECT_EQ(text(c.block, L"FileVersion"), VORLIX_VERSION_W);
    EXPECT_EQ(text(c.block, L"ProductVersion"), VORLIX_VERSION_W);
    EXPECT_EQ(text(c.block, L"OriginalFilename"), L"vorlix.exe");
    EXPECT_NE(text(c.block, L"LegalCopyright").find(L"the vorlix developers"), std::wstring::npos);
    EXPECT_NE(text(c.block, L"LegalCopyright").find(L"MIT"), std::wstring::npos);
  }
}

}  // namespace
