# Runs one window test with a home folder and a settings folder of its own,
# both empty, and fails when the test leaves anything in either: running the
# tests must never touch the user's own settings.
#   cmake -D TEST_PROGRAM=<executable> -D USER_FOLDERS=<folder> [-D EMULATOR=<runner>] -P runwithemptyhome.cmake
# EMULATOR runs a program built for another system (Wine for Windows).
set(home "${USER_FOLDERS}/home")
set(config "${USER_FOLDERS}/config")
file(REMOVE_RECURSE "${USER_FOLDERS}")
file(MAKE_DIRECTORY "${home}" "${config}")
set(ENV{HOME} "${home}")
set(ENV{XDG_CONFIG_HOME} "${config}")
foreach(variable XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME)
  unset(ENV{${variable}})
endforeach()

execute_process(COMMAND ${EMULATOR} "${TEST_PROGRAM}" RESULT_VARIABLE result)

file(GLOB_RECURSE written LIST_DIRECTORIES true "${home}/*" "${config}/*")
if(written)
  list(JOIN written "\n  " shown)
  message(SEND_ERROR "The test wrote into the user's home or settings folder:\n  ${shown}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} failed: ${result}")
endif()
