# ilvane_library(name FOLDERS dir... [EXCLUDE dir...] [EXCLUDE_FILES file...] [DEPENDS target...])
# Collects every .cpp below the folders, so that parallel work adds files without editing build files.
# A library with no sources yet is an interface library that still carries its dependencies.
# The sources compile in batches of ILVANE_LIBRARY_BATCH files, one translation unit each, as the test programs do:
# most of a file's compile time is spent parsing the headers that every file of the library shares. Names at
# namespace scope, anonymous namespaces and static functions included, must differ across the files of one
# library, a "using namespace" at file scope reaches the files after it, and so does a macro. A source given
# properties of its own (set_source_files_properties) also sets SKIP_UNITY_BUILD_INCLUSION and compiles alone.
# For quick incremental rebuilds while editing a library, configure with -DILVANE_LIBRARY_BATCH=1: a change then
# compiles the one file again, not its whole batch.
# The sources that compile in batches, as "target<TAB>path" lines in batched_sources.txt of the build folder, for
# scripts/check-batch-names.py: every source of a library or test program, less those that compile alone (a
# SEPARATE folder, or SKIP_UNITY_BUILD_INCLUSION set before the end of the configure step), whatever the batch
# sizes of this build. The top-level list file writes it last (ilvane_write_batched_sources).
function(ilvane_record_batched name)
    foreach(source IN LISTS ARGN)
        set_property(GLOBAL APPEND PROPERTY ILVANE_BATCHED_SOURCES "${name}|${CMAKE_CURRENT_SOURCE_DIR}|${source}")
    endforeach()
endfunction()
function(ilvane_write_batched_sources)
    get_property(entries GLOBAL PROPERTY ILVANE_BATCHED_SOURCES)
    set(lines "")
    foreach(entry IN LISTS entries)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 target)
        list(GET parts 1 folder)
        list(GET parts 2 source)
        get_source_file_property(alone ${source} DIRECTORY ${folder} SKIP_UNITY_BUILD_INCLUSION)
        if(NOT alone)
            string(APPEND lines "${target}\t${source}\n")
        endif()
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/batched_sources.txt "${lines}")
endfunction()

set(ILVANE_LIBRARY_BATCH 8 CACHE STRING "Library sources compiled together in one translation unit (1: each alone)")
function(ilvane_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;EXCLUDE_FILES;DEPENDS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    foreach(folder IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/")
    endforeach()
    foreach(file IN LISTS ARG_EXCLUDE_FILES)
        list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/${file}")
    endforeach()
    ilvane_record_batched(${name} ${sources})
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
        if(ILVANE_LIBRARY_BATCH GREATER 1)
            set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ILVANE_LIBRARY_BATCH})
            # A type in an anonymous namespace is in an included file now, which g++ would take for a header.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
            endif()
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# ilvane_tests(name FOLDERS dir... [EXCLUDE dir...] [SEPARATE dir...] DEPENDS target...): one GoogleTest
# executable from the *.test.cpp files below the folders (relative to tests/). ctest runs each of its suites as one test, all cases in
# one process, named after the suite. Marks in the test sources (tests/SuiteLabels.h) change that per suite:
#   ILVANE_THREADED_SUITE(Suite);  the suite's code starts a thread: label "threads", run under ThreadSanitizer too
#   ILVANE_ISOLATED_SUITE(Suite);  each case in a process of its own, as the test "Suite.Case"
#   ILVANE_PLAIN_SUITE(Suite);     it checks what only the player's g++ build has: label "plain", run in the plain build
# Every suite also carries the executable's name as a label (ctest -L engine_tests).
# The sources compile in batches of ILVANE_TEST_BATCH files, one translation unit each (the test framework's headers
# and the instantiations they bring are compiled once a batch): names at namespace scope, anonymous namespaces
# included, must differ across the files of one executable, and a "using namespace" reaches the files after it. Files
# below a SEPARATE folder (relative to tests/, as FOLDERS) compile each alone: folders of files cut to one pattern.
# Set ILVANE_TEST_BATCH to 1 to compile every file alone.
# With ILVANE_UNIT_TESTS_MARKED set to a label (the plain build's "plain"), and in the ThreadSanitizer build
# (ILVANE_TSAN, "threads"), an executable holds only the files that mark a suite with that label, and none is made
# where no file does; each of its batches is part of one of the other builds' batches. Only the suites with that
# label become tests there: the others of those files run in the build that holds every file.
set(ILVANE_TEST_BATCH 8 CACHE STRING "Test sources compiled together in one translation unit (1: each alone)")
# The labels a suite can carry (tests/SuiteLabels.h). A program that is not built, or cannot list its suites,
# stands in with all of them, so that a run filtered by label still finds it and fails.
set(ILVANE_SUITE_LABELS threads isolated plain)
set(ILVANE_UNIT_TESTS_MARKED "" CACHE STRING
    "Only the unit test files that mark a suite with this label (plain or threads); empty: every file")
# Options for the test sources alone (the code under test keeps the build's own): "-O0" compiles them in a fraction
# of the time, and the time of a run is spent in the code under test.
set(ILVANE_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the unit test sources")
function(ilvane_tests name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;SEPARATE;DEPENDS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.test.cpp")
        list(APPEND sources ${found})
    endforeach()
    foreach(folder IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    set(separate)
    foreach(folder IN LISTS ARG_SEPARATE)
        set(found ${sources})
        list(FILTER found INCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
        list(APPEND separate ${found})
    endforeach()
    # Listed for the name check whether or not this build makes the program.
    set(batched ${sources})
    if(separate)
        list(REMOVE_ITEM batched ${separate})
    endif()
    ilvane_record_batched(${name} ${batched})
    if(NOT ILVANE_UNIT_TESTS)
        return()
    endif()
    # The batches are cut from the whole list, before a build keeps only the marked files, so that a file there has
    # no neighbour it lacks in every other build.
    if(ILVANE_TEST_BATCH GREATER 1)
        set(index 0)
        foreach(source IN LISTS sources)
            if(source IN_LIST separate)
                set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            else()
                math(EXPR batch "${index} / ${ILVANE_TEST_BATCH}")
                set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${name}_${batch}")
                math(EXPR index "${index} + 1")
            endif()
        endforeach()
    endif()
    set(kept_label "${ILVANE_UNIT_TESTS_MARKED}")
    if(ILVANE_TSAN)
        set(kept_label threads)
    endif()
    if(kept_label)
        if(kept_label STREQUAL "threads")
            set(mark ILVANE_THREADED_SUITE)
        elseif(kept_label STREQUAL "plain")
            set(mark ILVANE_PLAIN_SUITE)
        else()
            message(FATAL_ERROR "ILVANE_UNIT_TESTS_MARKED: no mark gives the label \"${kept_label}\"")
        endif()
        set(marked)
        foreach(source IN LISTS sources)
            file(STRINGS ${source} marks REGEX "^[ \t]*${mark}\\(")
            if(marks)
                list(APPEND marked ${source})
            endif()
        endforeach()
        # A mark added to a file, or taken away, configures again.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
        set(sources ${marked})
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_main GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${ILVANE_TEST_COMPILE_OPTIONS})
    if(ILVANE_TEST_BATCH GREATER 1)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        # A fixture in an anonymous namespace is in an included file now, which g++ would take for a header.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    set_property(GLOBAL APPEND PROPERTY ILVANE_TEST_PROGRAMS ${name})
    target_compile_definitions(${name} PRIVATE ILVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    # The suites are listed when ctest runs (cmake/IlvaneSuiteTests.cmake), so that a new suite or mark needs no
    # new configure.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(ILVANE_TEST_TARGET \"${name}\")
set(ILVANE_SUITE_LABELS \"${ILVANE_SUITE_LABELS}\")
set(ILVANE_KEPT_LABEL \"${kept_label}\")
set(ILVANE_TEST_EXECUTABLE \"$<TARGET_FILE:${name}>\")
set(ILVANE_TEST_WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/IlvaneSuiteTests.cmake\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# ilvane_tool(name SOURCES file... LIBRARIES target...): a content tool that the build runs. With ILVANE_HOST_TOOLS
# set to another build folder of this tree (the plain build), the tool built there is used, as an imported target
# of the same name, and none is compiled here: the sanitizer builds neither build the tools again nor run the
# generators instrumented. That build must have built its tools first.
set(ILVANE_HOST_TOOLS "" CACHE PATH "A build folder of this tree whose content tools this build uses")
function(ilvane_tool name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    if(ILVANE_HOST_TOOLS)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        add_executable(${name} IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${ILVANE_HOST_TOOLS}/${folder}/${name})
    else()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    endif()
endfunction()
