// JSON documents exchanged with the page: a fixed sample, and the host's
// own rewriting of a text the page hands over.
#include <cstdio>
#include <string>

#include "bridge/json_text.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "bridge/text_conversion.h"

namespace vorlix {

jsValue jsGetJson(jsExecState es) {
  Json::Value document;
  document["name"] = NarrowFromUtf8("王五");
  document["age"] = 20;
  Json::Value& list = document["array1"];
  list.append(123);
  list.append(2.56);
  list.append(NarrowFromUtf8("张三"));
  list.append("ABC");
  return ScriptString(es, JsonToWideText(document));
}

jsValue jsSetJson(jsExecState es) {
  // Read whatever the call passed; with no argument that is the engine's
  // text for a missing one, which is no JSON.
  const std::string text = ScriptArgText(es, 0);
  Json::Value value;
  if (!ParseJsonText(text, value)) {
    static const std::string message = NarrowFromUtf8("json转换失败:");
    std::printf("%s%s\n", message.c_str(), text.c_str());
    return Wke().jsNull();
  }
  return ScriptString(es, JsonToWideText(value));
}

}  // namespace vorlix
