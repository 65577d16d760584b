# Runs lupdate over the sources into a copy of CATALOG and fails when the copy differs from it (a text
# added, changed or gone since the catalog was last updated) or holds an unfinished translation.
#   cmake -DLUPDATE=... -DOPTIONS=... -DINCLUDE=... -DSOURCES=list-file -DCATALOG=... -DCOPY=... -P CheckCatalog.cmake
file(COPY_FILE ${CATALOG} ${COPY})
execute_process(COMMAND ${LUPDATE} -silent -I ${INCLUDE} ${OPTIONS} @${SOURCES} -ts ${COPY}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result}): ${errors}")
endif()
file(READ ${CATALOG} before)
file(READ ${COPY} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "The catalog is not current: run `cmake --build build --target update_translations`, "
                      "translate, and compare ${COPY} with ${CATALOG}")
endif()
string(FIND "${after}" "type=\"unfinished\"" unfinished)
if(NOT unfinished EQUAL -1)
  message(FATAL_ERROR "${CATALOG} holds unfinished translations")
endif()
message(STATUS "${CATALOG}: complete and current")
