// The script functions' own work, one file per group. These may throw (out
// of memory, above all); what the engine calls is the guarded form that
// BindScriptFunctions registers, which turns any exception into the
// function's failure value.
#pragma once

#include "engine_api/webview_api.h"

namespace vorlix {

// Host services (host_services.cpp).
jsValue jsIsDebug(jsExecState es);
jsValue jsDevTools(jsExecState es);
jsValue jsSelectDir(jsExecState es);
jsValue jsSelectFile(jsExecState es);
jsValue jsGetSaveFile(jsExecState es);
jsValue jsOpenUrl(jsExecState es);

// Called by the engine once the developer tools are shown.
void WKE_CALL OnShowDevTool(wkeWebView view, void* param) noexcept;

// The installation's developer tools page (inspector.html), UTF-16; empty
// unless the build was told where it lies.
extern const char16_t DevToolsPagePath[];

// JSON documents (json_documents.cpp).
jsValue jsGetJson(jsExecState es);
jsValue jsSetJson(jsExecState es);

// Table functions (table_functions.cpp).
jsValue jsTableQuery(jsExecState es);
jsValue jsTableGetOne(jsExecState es);
jsValue jsTableCount(jsExecState es);
jsValue jsTableInsert(jsExecState es);
jsValue jsTableUpdate(jsExecState es);
jsValue jsTableDelete(jsExecState es);
jsValue jsTableBatch(jsExecState es);

// Application information (app_info.cpp).
jsValue getConfig(jsExecState es);
jsValue getVersion(jsExecState es);
jsValue getSysInfo(jsExecState es);

// Practice statistics and export (practice_stats.cpp).
jsValue getNumErrCount(jsExecState es);
jsValue exportCsv(jsExecState es);

// Text files at paths the page's dialogs gave it (text_files.cpp).
jsValue jsReadTextFile(jsExecState es);
jsValue jsWriteTextFile(jsExecState es);
jsValue jsListFiles(jsExecState es);

}  // namespace vorlix
