// What only the Windows platform layer does: the registry record of the
// program directory, read back as another program would (the value "path"
// below HKEY_LOCAL_MACHINE, REG_SZ with its terminating NUL; an earlier value
// is put back afterwards), and the socket library started for the host name.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace vorlix {
namespace {

constexpr wchar_t kKey[] = L"Software\\Vorlix\\vorlix3";

struct StoredValue {
  bool found = false;
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

StoredValue ReadPathValue() {
  StoredValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueExW(key, L"path", nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.bytes.resize(size);
    value.found = RegQueryValueExW(key, L"path", nullptr, &value.type, value.bytes.data(), &size) == ERROR_SUCCESS;
    value.bytes.resize(size);
  }
  RegCloseKey(key);
  return value;
}

std::vector<BYTE> WithTerminator(const std::u16string& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
}

class RegistryRecordTest : public testing::Test {
 protected:
  RegistryRecordTest() : saved_(ReadPathValue()) {}
  ~RegistryRecordTest() override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    if (saved_.found) {
      RegSetValueExW(key, L"path", 0, saved_.type, saved_.bytes.data(), static_cast<DWORD>(saved_.bytes.size()));
    } else {
      RegDeleteValueW(key, L"path");
    }
    RegCloseKey(key);
  }

  StoredValue saved_;
};

TEST_F(RegistryRecordTest, PathIsAStringWithItsTerminator) {
  const std::u16string dir = u"C:\\Apps\\数字键练习";
  platform::RecordProgramDirectory(dir);
  const StoredValue value = ReadPathValue();
  ASSERT_TRUE(value.found);
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.bytes.size(), (dir.size() + 1) * 2);
  EXPECT_EQ(value.bytes, WithTerminator(dir));
}

TEST_F(RegistryRecordTest, EveryStartOverwritesTheValue) {
  platform::RecordProgramDirectory(u"C:\\first\\folder\\that\\is\\longer");
  platform::RecordProgramDirectory(u"D:\\b");
  EXPECT_EQ(ReadPathValue().bytes, WithTerminator(u"D:\\b"));
}

TEST_F(RegistryRecordTest, EmptyDirectoryIsJustTheTerminator) {
  platform::RecordProgramDirectory(u"");
  const StoredValue value = ReadPathValue();
  ASSERT_TRUE(value.found);
  EXPECT_EQ(value.bytes, std::vector<BYTE>(2, 0));
}

TEST(SocketLibraryTest, HostNameStartsItOnce) {
  // Nothing else in this program starts the library; after the host name it
  // is started exactly once (Wine answers gethostname either way, so the
  // start itself is what is checked).
  EXPECT_FALSE(platform::HostName().empty());
  EXPECT_FALSE(platform::HostName().empty());
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_NE(WSACleanup(), 0);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // Started again for whatever runs after this test in the process.
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
}

}  // namespace
}  // namespace vorlix
