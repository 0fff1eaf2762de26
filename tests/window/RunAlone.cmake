# Read by CTest once the window tests are listed (TEST_INCLUDE_FILES).
set_tests_properties(real.WindowTest.ACloseOrSigtermAfterABurstEndsItPromptly
                     PROPERTIES RUN_SERIAL TRUE)
