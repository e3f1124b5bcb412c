#include "tests/powercut/cipher_pages.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "tests/support/temp_dir.h"

namespace vorlix::powercut {
namespace {

using test::ReadFileBytes;

constexpr std::size_t kPage = 1024, kReserve = 48, kIv = 16, kHmac = 20, kSalt = 16, kKey = 32;
constexpr int kKdfIterations = 64000, kHmacKdfIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;

using Key = std::array<unsigned char, kKey>;

struct Keys {
  Key cipher{};  // what the passphrase gives for the salt
  Key hmac{};
};

// The derivation is slow, and one file keeps its salt for life.
Keys KeysFor(const std::string& salt, const std::string& passphrase) {
  static std::mutex lock;
  static std::map<std::string, Keys> known;
  std::lock_guard<std::mutex> hold(lock);
  const auto found = known.find(passphrase + '\0' + salt);
  if (found != known.end()) return found->second;
  Keys keys;
  const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.data());
  PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()), saltBytes, kSalt,
                         kKdfIterations, kKey, keys.cipher.data());
  std::array<unsigned char, kSalt> hmacSalt{};
  for (std::size_t i = 0; i < kSalt; ++i) hmacSalt[i] = saltBytes[i] ^ kHmacSaltMask;
  PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(keys.cipher.data()), kKey, hmacSalt.data(), kSalt,
                         kHmacKdfIterations, kKey, keys.hmac.data());
  return known[passphrase + '\0' + salt] = keys;
}

}  // namespace

std::string CipherPagesFault(const std::string& path, const std::string& passphrase) {
  const std::string bytes = ReadFileBytes(path);
  if (bytes.empty()) return {};
  if (bytes.size() % kPage != 0) return "the file's size is no whole number of pages";
  const Key key = KeysFor(bytes.substr(0, kSalt), passphrase).hmac;
  for (std::size_t page = 0; page * kPage < bytes.size(); ++page) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + page * kPage;
    // The first page's salt is outside its ciphertext.
    const std::size_t from = page == 0 ? kSalt : 0, to = kPage - kReserve + kIv;
    const std::uint32_t number = static_cast<std::uint32_t>(page + 1);
    const unsigned char numberBytes[4] = {
        static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
        static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    std::string input(reinterpret_cast<const char*>(data + from), to - from);
    input.append(reinterpret_cast<const char*>(numberBytes), sizeof numberBytes);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), kKey, reinterpret_cast<const unsigned char*>(input.data()), input.size(),
         mac, &length);
    if (length != kHmac || !std::equal(mac, mac + kHmac, data + to)) {
      return "page " + std::to_string(page + 1) + " fails its HMAC";
    }
  }
  return {};
}

std::string RawKeyFor(const std::string& path, const std::string& passphrase) {
  const std::string bytes = ReadFileBytes(path);
  if (bytes.size() < kPage) return passphrase;
  static const char kHex[] = "0123456789abcdef";
  std::string raw = "x'";
  for (unsigned char byte : KeysFor(bytes.substr(0, kSalt), passphrase).cipher) {
    raw += kHex[byte >> 4];
    raw += kHex[byte & 0xF];
  }
  return raw + "'";
}

}  // namespace vorlix::powercut
