# The database passphrase as a C string literal, written into
# DIR/db/passphrase.h. Any printable ASCII text works: quotes and
# backslashes are escaped. Anything else is refused here, before it could
# break the build or silently change the key. The value is never printed.
include(${CMAKE_CURRENT_LIST_DIR}/CLiteral.cmake)

function(vorlix_write_passphrase_header dir value)
  if(value MATCHES "[^ -~]")
    message(FATAL_ERROR "VORLIX_DB_PASSPHRASE holds a character that is not printable ASCII "
                        "(space to ~); choose a passphrase of those characters only.")
  endif()
  vorlix_c_literal(VORLIX_DB_PASSPHRASE_LITERAL "${value}")
  configure_file(${PROJECT_SOURCE_DIR}/db/passphrase.h.in ${dir}/db/passphrase.h @ONLY)
endfunction()
