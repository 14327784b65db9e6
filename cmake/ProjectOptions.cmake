# Build settings every target shares: language level, warnings, Qt strictness
# and the optional sanitizers.

option(OSTREL_SANITIZE_ADDRESS "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OSTREL_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)

if(OSTREL_SANITIZE_ADDRESS AND OSTREL_SANITIZE_THREAD)
  message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot be combined")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Sanitizers apply to every target, the shared libraries included, so that a
# fault on a library thread is caught as well as one in the program.
if(OSTREL_SANITIZE_ADDRESS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(OSTREL_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The environment of the tools that run during the build (skingen): offscreen,
# and under ThreadSanitizer without the reports on Qt's uninstrumented
# internals, which would otherwise fail the build.
set(OSTREL_BUILD_TOOL_ENV QT_QPA_PLATFORM=offscreen)
if(OSTREL_SANITIZE_THREAD)
  list(APPEND OSTREL_BUILD_TOOL_ENV TSAN_OPTIONS=report_bugs=0)
endif()

# Under a sanitizer every process a test starts writes its reports into one
# folder (an end-to-end check does not see the program's exit status); the
# test sanitizer_reports, run last, fails when a run left any there.
set(OSTREL_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
if(OSTREL_SANITIZE_ADDRESS OR OSTREL_SANITIZE_THREAD)
  file(MAKE_DIRECTORY ${OSTREL_SANITIZER_REPORTS})
endif()

# What every test of a folder needs under a sanitizer; called at the end of
# each folder that adds tests, after its last add_test.
function(ostrel_sanitizer_test_environment)
  get_property(tests_here DIRECTORY PROPERTY TESTS)
  if(NOT tests_here)
    return()
  endif()
  # The sanitizers intercept dlopen(), and the loader then searches the
  # interceptor's RUNPATH instead of the program's: the program would not
  # find its deck library beside it.
  set(env "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}")
  if(OSTREL_SANITIZE_ADDRESS)
    list(APPEND env "ASAN_OPTIONS=log_path=${OSTREL_SANITIZER_REPORTS}/asan"
                    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=${OSTREL_SANITIZER_REPORTS}/ubsan"
                    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  elseif(OSTREL_SANITIZE_THREAD)
    # die_after_fork=0: tests fork children that start threads before they
    # exec or exit (the disk-full and port tests).
    # The build records many times slower than real time: checks that need a
    # recording to keep up skip themselves (VELTA_TESTS_NOT_REAL_TIME).
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp history_size=7 die_after_fork=0 log_path=${OSTREL_SANITIZER_REPORTS}/tsan"
                    "VELTA_TESTS_NOT_REAL_TIME=1")
  else()
    return()
  endif()
  set_property(TEST ${tests_here} APPEND PROPERTY ENVIRONMENT ${env})
endfunction()

add_library(ostrel_options INTERFACE)
target_compile_features(ostrel_options INTERFACE cxx_std_20)
target_compile_options(ostrel_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>)
target_compile_definitions(ostrel_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS)

# Installed, the programs find the libraries they open at run time
# (libserdeck.so.1) and link (libveltaapi) in the library folder beside bin/.
set(OSTREL_INSTALL_RPATH "$ORIGIN/../lib")
if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  list(APPEND OSTREL_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

# --- Build speed -----------------------------------------------------------

# A compiler cache when one is installed and none was chosen: a fresh build
# folder or another branch gets the objects already made. Precompiled headers
# are cached only with these two allowances.
find_program(OSTREL_CCACHE ccache)
if(OSTREL_CCACHE)
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER OR CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER
          ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${OSTREL_CCACHE})
    endif()
  endforeach()
endif()

# The Qt and standard headers nearly every source of the application and its
# tests includes, compiled once per target.
set(OSTREL_QT_PCH
  <QApplication> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QImage> <QMessageBox>
  <QObject> <QPainter> <QPixmap> <QPointer> <QRect> <QString> <QStringList> <QTimer>
  <QWidget>
  <algorithm> <atomic> <cstdint> <functional> <memory> <mutex> <string> <thread> <vector>)

# Test programs are built for debugging rather than for speed: -Og with full
# debug information compiles their template-heavy sources about a third faster
# than -O2, while the code under test keeps the build type's optimisation.
add_library(ostrel_test_options INTERFACE)
target_compile_options(ostrel_test_options INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)

# AUTOMOC costs every target a moc pass and a compiled, mostly empty file. The
# test and bench programs of a folder that declare no Qt class of their own
# (Q_OBJECT, Q_GADGET, Q_NAMESPACE, an included .moc) go without it. The
# sources are read at configure time: re-run cmake after adding the first
# Q_OBJECT to such a program.
function(ostrel_automoc_only_where_used)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT type STREQUAL "EXECUTABLE" OR NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(uses_moc OFF)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(EXISTS ${path})
        file(STRINGS ${path} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include \".*\\.moc\"" LIMIT_COUNT 1)
        if(hits)
          set(uses_moc ON)
          break()
        endif()
      endif()
    endforeach()
    if(NOT uses_moc)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# Unity builds join a target's sources in batches. OSTREL_UNITY_BUILD=OFF
# turns them off, for instance to check that every file includes what it uses.
option(OSTREL_UNITY_BUILD "Compile the larger targets as unity builds" ON)
function(ostrel_unity_build target)
  if(OSTREL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
endfunction()
