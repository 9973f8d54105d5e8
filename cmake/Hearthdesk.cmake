# Shared build settings and the helpers every folder uses.

# Build speed switches (docs/ARCHITECTURE.md, "Build speed"), off unless asked for.
option(HD_LINE_TABLES "Only line tables as debug information in sanitizer builds" OFF)
option(HD_UNITY "Compile each library as unity files" OFF)
option(HD_PCH "Precompiled Qt and GoogleTest headers for widget libraries and test suites" OFF)

find_program(HD_CCACHE ccache)
if(HD_CCACHE AND HD_PCH)
  # Precompiled headers are cached only when ccache may overlook their macros and time stamps.
  set(hd_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${HD_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${hd_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${hd_launcher})
elseif(HD_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${HD_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${HD_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
# Locks and what they guard are annotated (platform/sys/ThreadSafety.h); clang checks them, and a
# member read without its lock fails the build. gcc ignores the annotations.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()

# Sanitizer builds with only line tables: reports still name functions, files and lines, while
# objects, links and the symbolizer's work at every test's exit shrink several times over.
if(HD_LINE_TABLES AND (HD_SANITIZE OR HD_TSAN OR HD_FUZZ))
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-gline-tables-only>)
  else()
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  endif()
endif()
# lld links the large test programs in a fraction of the time of the default linker.
find_program(HD_LLD ld.lld)
if(HD_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# The test build links executables at a fixed address: no start-up relocation of their pointers,
# a good part of the start of every test process under AddressSanitizer.
if(HD_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(HD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The test and benchmark programs' own files leave out the checks on every pointer use (null,
  # alignment, dynamic type): at -O0 they cost a quarter of those files' compile time, the largest
  # part of a cold build, and a null pointer still stops the test under AddressSanitizer. The
  # libraries keep every check.
  set(HD_TEST_SANITIZE_OFF -fno-sanitize=null,alignment,vptr)
endif()
if(HD_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(HD_FUZZ)
  # Every library is instrumented so the fuzzers see coverage inside the readers.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Unity files of a few sources each. Only the sources listed in cmake/UnitySources.txt join them:
# those were checked to compile as one file per library (scripts/unitycheck), so names local to a
# .cpp differ across a library's files. A new file compiles on its own until it is added there.
set(HD_UNITY_BATCH 8 CACHE STRING "Sources per unity file")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/UnitySources.txt HD_UNITY_SOURCES)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/UnitySources.txt)
# The Qt headers nearly every widget file includes (the whole of QtWidgets costs more to
# precompile than it saves).
set(HD_QT_PCH <QWidget> <QPainter> <QString> <QLabel> <QLineEdit> <QApplication> <QKeyEvent> <QPushButton>
              <QComboBox> <QTimer>)

find_package(Threads REQUIRED)

# hd_unity_files(<target> <sources>...)
# Unity files of HD_UNITY_BATCH sources for the target; sources not in cmake/UnitySources.txt
# compile alone.
function(hd_unity_files target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HD_UNITY_BATCH})
  foreach(src IN LISTS ARGN)
    cmake_path(RELATIVE_PATH src BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rel)
    if(NOT rel IN_LIST HD_UNITY_SOURCES)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# hd_shared_pch(<target> <carrier> HEADERS <headers>... LIBS <targets>...)
# The target uses the precompiled header of <carrier>, a one-file object library made on first use
# with the target's compile settings: the programs and libraries that precompile the same headers
# make them once between them, not once each. The carrier, not another user, is what they wait for,
# so building one target never builds a sibling. Users must compile with the carrier's flags
# (optimisation, definitions that the headers read); each caller passes the libraries whose usage
# requirements (Qt's module macros among them) the headers depend on.
function(hd_shared_pch target carrier)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT TARGET ${carrier})
    set(src ${PROJECT_BINARY_DIR}/${carrier}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// Carries a precompiled header that several targets share.\n")
    endif()
    add_library(${carrier} OBJECT ${src})
    # GCC refuses a precompiled header made with -fPIC in an executable's -fPIE compile.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_target_properties(${carrier} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      if(CMAKE_POSITION_INDEPENDENT_CODE)
        target_compile_options(${carrier} PRIVATE -fPIE)
      endif()
    endif()
    target_include_directories(${carrier} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${carrier} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${carrier} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    target_link_libraries(${carrier} PRIVATE ${ARG_LIBS})
    target_precompile_headers(${carrier} PRIVATE ${ARG_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()

# hd_add_library(<target> [GUI] [SUBDIRS <folders>...] [DEPS <targets>...])
# A static library of every .cpp in the calling folder and in each of its SUBDIRS (relative to the
# calling folder, or absolute), with the source root on the include path. A sub-folder is part of
# its parent's library; a folder with a library of its own has its own CMakeLists.txt instead.
# Libraries without GUI are listed in HD_CORE_LIBS, which the benchmarks, fuzzers and tools link.
function(hd_add_library target)
  cmake_parse_arguments(ARG "GUI" "" "SUBDIRS;DEPS" ${ARGN})
  if(NOT ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY HD_CORE_LIBS ${target})
  endif()
  set(srcs)
  set(hdrs)
  foreach(dir IN ITEMS ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SUBDIRS})
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB dir_hdrs CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND srcs ${dir_srcs})
    list(APPEND hdrs ${dir_hdrs})
  endforeach()
  if(NOT srcs)
    # A folder whose code has not arrived yet: an empty stand-in that dependents can link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${srcs} ${hdrs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  # Sanitizer builds compile the libraries at -O1 as well, the optimisation AddressSanitizer is
  # meant for: a third less compile time than -O2, and the tests' reports stay as exact.
  if(HD_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  if(HD_UNITY)
    hd_unity_files(${target} ${srcs})
  endif()
  # A widget library of several unity files precompiles the common Qt headers.
  list(LENGTH srcs count)
  math(EXPR several "3 * ${HD_UNITY_BATCH}")
  if(HD_PCH AND ARG_GUI AND count GREATER several)
    hd_shared_pch(${target} hd_pch_widget_libs HEADERS ${HD_QT_PCH} LIBS Qt6::Widgets)
  endif()
endfunction()

# hd_add_test_suite(<label> LIBS <targets>...)
# One GoogleTest executable of every .cpp in the calling folder, its tests labelled <label>. The leak
# checker learns of the caches that font and JACK libraries keep for the process's life
# (tests/support/LeakSuppressions.cpp).
# Each GoogleTest suite is one ctest test; tests with "Jack" in their name run on a real JACK server
# in real time and are one ctest test each, also labelled "realtime", so that scripts/test can give
# them more tries than the rest.
function(hd_add_test_suite label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${label}_tests)
  # Qt's test library adds the consumer's own source and build folders to every compile
  # (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR; only QTEST_MAIN and QFINDTESTDATA read them, and
  # GoogleTest suites use neither). With them no two suites could share a precompiled header and no
  # two checkouts a compiled test file, so the suites take the library without them.
  if("Qt6::Test" IN_LIST ARG_LIBS)
    if(NOT TARGET hd_qt_test)
      add_library(hd_qt_test INTERFACE)
      target_link_libraries(hd_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
      target_include_directories(hd_qt_test SYSTEM INTERFACE
                                 $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(hd_qt_test INTERFACE QT_TESTLIB_LIB)
    endif()
    list(TRANSFORM ARG_LIBS REPLACE "^Qt6::Test$" hd_qt_test)
  endif()
  # Compiled once for every suite (with a suite's precompiled header it took longer than most tests).
  # TestPaths.cpp is the one test file that knows where the trees lie (tests/support/TestPaths.h).
  if(NOT TARGET hd_test_support)
    add_library(hd_test_support OBJECT ${PROJECT_SOURCE_DIR}/tests/support/LeakSuppressions.cpp
                                       ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp)
    target_include_directories(hd_test_support PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp PROPERTIES
      COMPILE_DEFINITIONS "HD_SOURCE_ROOT=\"${PROJECT_SOURCE_DIR}\";HD_BUILD_ROOT=\"${PROJECT_BINARY_DIR}\"")
  endif()
  add_executable(${exe} ${srcs} $<TARGET_OBJECTS:hd_test_support>)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test program spends its time in the libraries it tests, and its own files are most of a cold
  # build's time: they compile with less optimisation (in the sanitizer build none, which halves
  # their compile time again; the libraries keep -O1).
  if(HD_SANITIZE)
    target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0> ${HD_TEST_SANITIZE_OFF})
  else()
    target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  # Test files listed in cmake/UnitySources.txt share unity files as a library's do: the headers
  # and the inline code every test file instantiates again are then compiled once per batch.
  if(HD_UNITY)
    hd_unity_files(${exe} ${srcs})
    # GCC takes a fixture in an anonymous namespace of an included file for a header's and warns
    # on every test of it; in a unity file that is the normal case.
    target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # Every test file includes GoogleTest, and those of the widget suites Qt as well.
  # Suites with the same headers share one precompiled header (hd_shared_pch).
  set(pch <gtest/gtest.h> <string> <vector> <filesystem> <fstream>)
  set(pch_libs GTest::gtest GTest::gmock)
  set(carrier hd_pch_tests)
  if("Qt6::Widgets" IN_LIST ARG_LIBS)
    list(APPEND pch ${HD_QT_PCH})
    list(APPEND pch_libs Qt6::Widgets)
    string(APPEND carrier _widgets)
  endif()
  if(TARGET hd_qt_test AND "hd_qt_test" IN_LIST ARG_LIBS)
    list(APPEND pch <QTest>)
    list(APPEND pch_libs hd_qt_test)
    string(APPEND carrier _qtest)
    # QTest reads whether Qt's network module is linked, which the application library brings.
    if(NOT "app" IN_LIST ARG_LIBS)
      string(APPEND carrier _noapp)
    endif()
  endif()
  list(LENGTH srcs count)
  if(HD_PCH AND count GREATER 3)
    hd_shared_pch(${exe} ${carrier} HEADERS ${pch} LIBS ${pch_libs})
  endif()
  # One ctest entry per GoogleTest suite, real-time tests one each (cmake/TestSuites.cmake), written
  # when the program is linked; until then the entry that stands in for them fails.
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${exe}> -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
                             -D LABEL=${label} -D OUT=${entries} -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
                     VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include} "if(EXISTS \"${entries}\")\n"
                        "  include(\"${entries}\")\n"
                        "else()\n"
                        "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
                        "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# hd_add_fuzzer(<name> <source> LIBS <targets>...)
function(hd_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  get_property(core GLOBAL PROPERTY HD_CORE_LIBS)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${core})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
