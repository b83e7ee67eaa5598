# Runs orvcomp for orvex_add_help: ORVCOMP SOURCE (a name in FOLDER, where its include files
# are named from) OUTPUT (a full path) OPTIONS. The report is captured, so the compiler never
# clears the terminal of the build; it is shown when the source fails (the build fails) or a
# check finds something.
execute_process(
  COMMAND "${ORVCOMP}" "${SOURCE}" "${OUTPUT}" ${OPTIONS}
  WORKING_DIRECTORY "${FOLDER}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE report
  ERROR_VARIABLE report
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FOLDER}/${SOURCE} does not compile (orvcomp: ${result}):\n${report}")
endif()
if(report MATCHES "Not Ok")
  message(WARNING "${FOLDER}/${SOURCE}: the checks found problems:\n${report}")
endif()
