# Velmorin's own sources build without a single warning. With
# VELMORIN_WARNINGS_AS_ERRORS (CI sets it) a warning from them fails the build;
# it is off by default so that a newer compiler's new warnings do not stop a
# packager's build. Every target of the project's folders gets -Werror; the
# framework's module sources, which several of them compile, are exempted file
# by file below. Included before the first target.
option(VELMORIN_WARNINGS_AS_ERRORS "Fail the build on any warning from Velmorin's own sources" OFF)
if(VELMORIN_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

# The framework's headers are system headers to every target: what they print
# is the framework's, not ours (with clang 22: `operator"" _px` in juce_Grid.h,
# a lambda's init-capture named as the local it copies in
# juce_AudioProcessorValueTreeState.h).
include_directories(SYSTEM ${JUCE_MODULES_DIR})

include(CheckCXXCompilerFlag)

# Options for the framework's module sources, in every folder of the build
# whichever of our targets compile them; run once all folders are read. Each
# silences a warning the framework's code gives with Debian's JUCE 7.0.5, which
# is harmless there.
function(velmorin_framework_source_options)
    file(GLOB framework_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    if(TARGET juce_lv2_helper)
        get_target_property(lv2_helper_sources juce_lv2_helper SOURCES)
        list(APPEND framework_sources ${lv2_helper_sources})
    endif()

    set(options "")
    if(VELMORIN_WARNINGS_AS_ERRORS)
        list(APPEND options -Wno-error)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
        # GCC 12's -Wdangling-pointer is false in juce_ListenerList.h: an
        # iteration links its local iterator into the list, and the iterator's
        # destructor takes it out again, which GCC does not follow.
        list(APPEND options -Wno-dangling-pointer)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang 22: -Wdeprecated-literal-operator for `operator"" _px`, whose
        # space C++23 deprecates and C++17 allows; -Wshadow-uncaptured-local
        # for a lambda's init-capture named as the local it copies, which is
        # the same value; -Wdeprecated-declarations for libstdc++ 12's
        # std::stable_sort, which calls its own std::get_temporary_buffer, not
        # the framework.
        foreach(warning deprecated-literal-operator shadow-uncaptured-local deprecated-declarations)
            string(MAKE_C_IDENTIFIER "VELMORIN_HAS_W${warning}" known)
            check_cxx_compiler_flag(-W${warning} ${known})
            if(${known})
                list(APPEND options -Wno-${warning})
            endif()
        endforeach()
    endif()
    if(NOT options)
        return()
    endif()

    set(folders ${PROJECT_SOURCE_DIR})
    set(unvisited ${PROJECT_SOURCE_DIR})
    while(unvisited)
        list(POP_FRONT unvisited folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        list(APPEND unvisited ${subfolders})
    endwhile()
    set_property(SOURCE ${framework_sources} DIRECTORY ${folders} APPEND PROPERTY COMPILE_OPTIONS ${options})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velmorin_framework_source_options)
