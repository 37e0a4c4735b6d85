# Helpers that keep every folder's CMakeLists.txt short and alike.
#
#   kelvra_add_core_library(<name> SOURCES ... [DEPENDS ...])
#       Static library kelvra_<name> that must not link Qt.
#   kelvra_add_qt_library(<name> SOURCES ... [DEPENDS ...])
#       Static library kelvra_<name> with AUTOMOC and the Qt strictness defines.
#   kelvra_add_test(<name> SOURCES ... [DEPENDS ...] [QT] [XVFB] [SWAY] [DBUS]
#                   [DBUS_SERVICES <name>...] [SHARDS <n>])
#       GoogleTest executable <name>_test, registered with ctest through the
#       isolating runner (pinned TZ and locale, private HOME and XDG folders,
#       a pinned font). XVFB runs it under a private X server, SWAY in a
#       private headless sway session, DBUS on a private session bus, which
#       activates none of the host's services but the DBUS_SERVICES named
#       (org.a11y.Bus: the real accessibility bus). SHARDS registers it as
#       <name>_1_of_<n> ... <name>_<n>_of_<n>, each running every n-th test
#       (GoogleTest's sharding), for an executable whose whole run would come
#       near the time limit on a busy machine; every test runs in one shard.
#   kelvra_add_app_program(<target>)
#       A program the application runs or sets up from beside itself (the
#       query tool, the browser bridge's host). Building Kelvra builds it,
#       and ctest `app_programs` fails when the `app` build preset's
#       targets do not.
#   kelvra_add_benchmark(<name> SOURCES ... [DEPENDS ...])
#       Google Benchmark executable <name>_benchmark. ctest runs it once as
#       <name>_benchmark_smoke: every case, one iteration, on the smallest
#       fixtures (KELVRA_BENCH_SMOKE=1, tests/support/benchmark_size.h), CSV
#       output; nothing is timed. A case that aborts or reports an error fails.

set(KELVRA_QT_DEFINES QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)

function(_kelvra_is_qt_target out dep)
  set(${out} FALSE PARENT_SCOPE)
  if(dep MATCHES "^Qt6?::")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(kelvra_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPENDS)
    _kelvra_is_qt_target(is_qt "${dep}")
    if(is_qt)
      message(FATAL_ERROR "kelvra_${name} is a core library and must not link ${dep}")
    endif()
  endforeach()
  add_library(kelvra_${name} STATIC ${ARG_SOURCES})
  target_include_directories(kelvra_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(kelvra_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(kelvra_${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

function(kelvra_add_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(kelvra_${name} STATIC ${ARG_SOURCES})
  target_include_directories(kelvra_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(kelvra_${name} PUBLIC ${ARG_DEPENDS})
  target_compile_definitions(kelvra_${name} PUBLIC ${KELVRA_QT_DEFINES})
  set_target_properties(kelvra_${name} PROPERTIES AUTOMOC ON)
endfunction()

function(kelvra_add_test name)
  if(NOT KELVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;XVFB;SWAY;DBUS" "SHARDS" "SOURCES;DEPENDS;DBUS_SERVICES" ${ARGN})
  add_executable(${name}_test ${ARG_SOURCES})
  target_link_libraries(${name}_test PRIVATE ${ARG_DEPENDS} kelvra_test_support
                        GTest::gtest GTest::gmock)
  if(ARG_QT OR ARG_XVFB OR ARG_SWAY OR ARG_DBUS)
    target_link_libraries(${name}_test PRIVATE kelvra_test_support_qt)
    target_compile_definitions(${name}_test PRIVATE ${KELVRA_QT_DEFINES})
    set_target_properties(${name}_test PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name}_test PRIVATE kelvra_test_main)
  endif()
  set(mode plain)
  if(ARG_SWAY AND ARG_DBUS)
    set(mode sway-dbus)
  elseif(ARG_SWAY)
    set(mode sway)
  elseif(ARG_XVFB AND ARG_DBUS)
    set(mode xvfb-dbus)
  elseif(ARG_XVFB)
    set(mode xvfb)
  elseif(ARG_DBUS)
    set(mode dbus)
  endif()
  set(_environment "")
  if(ARG_DBUS_SERVICES)
    list(JOIN ARG_DBUS_SERVICES " " _lent)
    list(APPEND _environment "KELVRA_TEST_LENT_DBUS_SERVICES=${_lent}")
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  foreach(_shard RANGE 1 ${ARG_SHARDS})
    set(_test ${name})
    set(_test_environment ${_environment})
    if(ARG_SHARDS GREATER 1)
      set(_test ${name}_${_shard}_of_${ARG_SHARDS})
      math(EXPR _index "${_shard} - 1")
      list(APPEND _test_environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${_index}")
    endif()
    add_test(NAME ${_test}
             COMMAND "${PROJECT_SOURCE_DIR}/tests/support/run_test.sh" ${mode} $<TARGET_FILE:${name}_test>)
    set_tests_properties(${_test} PROPERTIES TIMEOUT 300)
    if(_test_environment)
      set_tests_properties(${_test} PROPERTIES ENVIRONMENT "${_test_environment}")
    endif()
  endforeach()
endfunction()

function(kelvra_add_app_program target)
  set_property(GLOBAL APPEND PROPERTY KELVRA_APP_PROGRAMS ${target})
endfunction()

function(kelvra_add_benchmark name)
  if(NOT KELVRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name}_benchmark ${ARG_SOURCES})
  target_link_libraries(${name}_benchmark PRIVATE ${ARG_DEPENDS} benchmark::benchmark_main)
  target_include_directories(${name}_benchmark PRIVATE "${PROJECT_SOURCE_DIR}")
  if(KELVRA_BUILD_TESTS)
    # --benchmark_min_time=0: each case stops after its first iteration.
    add_test(NAME ${name}_benchmark_smoke
             COMMAND "${PROJECT_SOURCE_DIR}/tests/support/run_test.sh" plain $<TARGET_FILE:${name}_benchmark>
                     --benchmark_min_time=0 --benchmark_format=csv)
    # A case that calls SkipWithError still exits 0; its CSV row says so.
    set_tests_properties(${name}_benchmark_smoke PROPERTIES TIMEOUT 120 LABELS benchmark_smoke
                         ENVIRONMENT KELVRA_BENCH_SMOKE=1 FAIL_REGULAR_EXPRESSION ",true,\"")
  endif()
endfunction()

#   kelvra_add_qml_test(<name> QML_DIR <dir> [DEPENDS ...] [IMPORT_PATHS ...])
#       Qt Quick Test executable <name>_qmltest running the tst_*.qml files of
#       <dir> offscreen; DEPENDS should name the QML modules' plugin targets.
function(kelvra_add_qml_test name)
  if(NOT KELVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "QML_DIR" "DEPENDS;SOURCES" ${ARGN})
  add_executable(${name}_qmltest "${PROJECT_SOURCE_DIR}/tests/support/qml_test_main.cpp" ${ARG_SOURCES})
  target_link_libraries(${name}_qmltest PRIVATE Qt6::QuickTest Qt6::Qml Qt6::Quick Qt6::Widgets ${ARG_DEPENDS})
  target_compile_definitions(${name}_qmltest PRIVATE ${KELVRA_QT_DEFINES}
    QUICK_TEST_SOURCE_DIR="${ARG_QML_DIR}" KELVRA_QML_IMPORT_DIR="${CMAKE_BINARY_DIR}/qml")
  set_target_properties(${name}_qmltest PROPERTIES AUTOMOC ON)
  add_test(NAME ${name}_qml
           COMMAND "${PROJECT_SOURCE_DIR}/tests/support/run_test.sh" plain $<TARGET_FILE:${name}_qmltest>
                   -input "${ARG_QML_DIR}")
  set_tests_properties(${name}_qml PROPERTIES TIMEOUT 300)
endfunction()

#   kelvra_add_screen_module(<target> URI <uri> [SCREENSHOTS <target>...]
#                            [SCREENSHOT_PREFERENCES KEY=JSON...])
#       Registers a screen's QML module (a qt_add_qml_module library) with
#       the application: Kelvra links and imports its plugin, and ctest
#       renders each screenshot target ("overview", "input:words") on the
#       demo in light and dark to build/<preset>/screenshots/, with the
#       preferences given (a screen that shows nothing until switched on).
#       The folder must come before src/app in the top-level folder list.
function(kelvra_add_screen_module target)
  cmake_parse_arguments(ARG "" "URI" "SCREENSHOTS;SCREENSHOT_PREFERENCES" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "kelvra_add_screen_module(${target}) needs its URI")
  endif()
  string(REPLACE "." "_" _class "${ARG_URI}")
  set_property(GLOBAL APPEND PROPERTY KELVRA_SCREEN_PLUGIN_TARGETS ${target}plugin)
  set_property(GLOBAL APPEND PROPERTY KELVRA_SCREEN_PLUGIN_CLASSES ${_class}Plugin)
  set_property(GLOBAL APPEND PROPERTY KELVRA_SCREENSHOT_TARGETS ${ARG_SCREENSHOTS})
  foreach(_shot IN LISTS ARG_SCREENSHOTS)
    string(MAKE_C_IDENTIFIER "${_shot}" _id)
    set_property(GLOBAL PROPERTY KELVRA_SCREENSHOT_PREFERENCES_${_id} ${ARG_SCREENSHOT_PREFERENCES})
  endforeach()
endfunction()

#   kelvra_unity_exclude(<target> <source>...)
#       Keeps sources out of the target's unity batches (CI builds with
#       CMAKE_UNITY_BUILD): files whose file-local names clash with a
#       neighbour's. Paths are relative to the target's source folder.
function(kelvra_unity_exclude target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${_source}")
      set(_source "${_dir}/${_source}")
    endif()
    set_source_files_properties("${_source}" TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

#   kelvra_add_qmllint_test(PENDING <target>...)
#       ctest test "qmllint" (label lint): qmllint over every QML module of the
#       build (the <module>_qmllint targets qt_add_qml_module made, with the
#       modules' import paths and resources). Any warning fails it and is
#       printed as file:line:column. PENDING names modules not yet clean.
function(kelvra_add_qmllint_test)
  if(NOT KELVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "PENDING" ${ARGN})
  set(_lint_targets "")
  set(_dirs "${PROJECT_SOURCE_DIR}")
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY "${_dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      if(TARGET ${_target}_qmllint AND NOT _target IN_LIST ARG_PENDING)
        list(APPEND _lint_targets ${_target}_qmllint)
      endif()
    endforeach()
  endwhile()
  add_test(NAME qmllint
           COMMAND "${CMAKE_COMMAND}" --build "${CMAKE_BINARY_DIR}" --target ${_lint_targets} -- -k 0)
  set_tests_properties(qmllint PROPERTIES LABELS lint TIMEOUT 300 FAIL_REGULAR_EXPRESSION "(^|\n)Warning: ")
endfunction()
