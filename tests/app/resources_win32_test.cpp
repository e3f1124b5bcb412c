// The resources of the built vorlix.exe, read the way the system reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

TEST_F(ProgramResources, NoMenuAndNoVersion) {
  for (const WORD type : {WORD{4} /* RT_MENU */, WORD{16} /* RT_VERSION */}) {
    int count = 0;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(type), CountName, reinterpret_cast<LONG_PTR>(&count));
    EXPECT_EQ(count, 0) << type;
  }
}

}  // namespace
