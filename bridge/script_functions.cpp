// Registration of the script functions, each behind the one boundary that
// keeps C++ exceptions out of the engine.
#include "bridge/script_functions.h"

#include "bridge/script_handlers.h"
#include "platform/c_edge.h"

namespace vorlix {
namespace {

using Handler = jsValue (*)(jsExecState);

// What a function answers when its work threw: the same value it gives for
// its own failures, so the page needs no extra case.
jsValue NullResult(jsExecState) { return Wke().jsNull(); }
jsValue FalseResult(jsExecState) { return Wke().jsBoolean(false); }
jsValue MinusOneResult(jsExecState) { return Wke().jsInt(-1); }
jsValue EmptyArrayResult(jsExecState es) { return Wke().jsStringW(es, u"[]"); }
jsValue EmptyObjectResult(jsExecState es) { return Wke().jsStringW(es, u"{}"); }

// Nothing may unwind into the engine: it is C and would end the process.
// The failure values are engine calls on constants and allocate nothing.
template <Handler work, Handler failure>
jsValue WKE_CALL Guarded(jsExecState es) noexcept {
  return platform::GuardCEdge([es] { return work(es); }, [es](const char*) { return failure(es); });
}

struct Registration {
  const char* name;
  jsNativeFunction function;
  unsigned declared;
};

// In registration order; the engine keeps the name pointers.
const Registration kFunctions[] = {
    {"jsIsDebug", Guarded<jsIsDebug, FalseResult>, 0},
    {"jsDevTools", Guarded<jsDevTools, NullResult>, 1},
    {"jsSelectDir", Guarded<jsSelectDir, NullResult>, 0},
    {"jsSelectFile", Guarded<jsSelectFile, NullResult>, 2},
    {"jsGetSaveFile", Guarded<jsGetSaveFile, NullResult>, 2},
    {"jsOpenUrl", Guarded<jsOpenUrl, FalseResult>, 1},
    {"jsGetJson", Guarded<jsGetJson, NullResult>, 1},
    {"jsSetJson", Guarded<jsSetJson, NullResult>, 1},
    {"jsTableQuery", Guarded<jsTableQuery, EmptyArrayResult>, 4},
    {"jsTableGetOne", Guarded<jsTableGetOne, EmptyObjectResult>, 3},
    {"jsTableCount", Guarded<jsTableCount, MinusOneResult>, 2},
    {"jsTableInsert", Guarded<jsTableInsert, FalseResult>, 2},
    {"jsTableUpdate", Guarded<jsTableUpdate, FalseResult>, 3},
    {"jsTableDelete", Guarded<jsTableDelete, FalseResult>, 2},
    {"getConfig", Guarded<getConfig, EmptyObjectResult>, 0},
    {"getVersion", Guarded<getVersion, NullResult>, 0},
    {"getSysInfo", Guarded<getSysInfo, NullResult>, 0},
    {"getNumErrCount", Guarded<getNumErrCount, EmptyObjectResult>, 0},
    {"exportCsv", Guarded<exportCsv, FalseResult>, 1},
    {"jsTableBatch", Guarded<jsTableBatch, MinusOneResult>, 1},
    {"jsReadTextFile", Guarded<jsReadTextFile, NullResult>, 1},
    {"jsWriteTextFile", Guarded<jsWriteTextFile, FalseResult>, 3},
    {"jsListFiles", Guarded<jsListFiles, NullResult>, 2},
};

}  // namespace

void BindScriptFunctions() {
  for (const Registration& row : kFunctions) Wke().jsBindFunction(row.name, row.function, row.declared);
}

}  // namespace vorlix
