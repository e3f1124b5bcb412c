// The one exception type of the database layer: a SQLite result code (or
// 1000 for the layer's own failures) and a message formatted when raised.
#pragma once

namespace vorlix {

class SQLite3Exception {
 public:
  static constexpr int kLayerError = 1000;

  // The message is "%s[%d]: %s" with codeName(code), code and `text` (empty
  // when null). `text` is copied, never taken over.
  SQLite3Exception(int code, const char* text);
  SQLite3Exception(const SQLite3Exception& other);
  SQLite3Exception& operator=(const SQLite3Exception& other);
  virtual ~SQLite3Exception();

  int getCode() const { return code; }
  const char* getMessage() const { return message; }

  static const char* codeName(int code);

 private:
  int code;
  char* message;  // from sqlite3_mprintf, released with sqlite3_free
};

}  // namespace vorlix
