# A text as the inside of a C string literal (between the quotes of
# "@VAR@" in a configured header): backslashes, quotes and line ends
# escaped. What the text may hold is the caller's to check.
function(vorlix_c_literal out value)
  string(REPLACE "\\" "\\\\" literal "${value}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  string(REPLACE "\n" "\\n" literal "${literal}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()
